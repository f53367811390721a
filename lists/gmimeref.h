#pragma once

// The small RAII layer over GMime, for the files of lists/ that parse mail
// and for nothing else: no GLib type leaves those files.
// Qt's keyword macro "signals" would break a GLib header that names a field so.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <utility>

namespace gmime {

// GMime's global tables, set up once for the whole program.
void initialise();

// Owns one reference to a GObject.
template <typename T> class Ref {
public:
    Ref() = default;
    // Takes over a reference the caller owns (what a *_new call returns).
    explicit Ref(T* object) : m_object(object) {}
    ~Ref() { reset(); }
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void reset()
    {
        if (m_object)
            g_object_unref(m_object);
        m_object = nullptr;
    }

private:
    T* m_object = nullptr;
};

// Owns a string GLib allocated.
class String {
public:
    explicit String(char* text) : m_text(text) {}
    ~String() { g_free(m_text); }
    String(const String&) = delete;
    String& operator=(const String&) = delete;
    const char* get() const { return m_text; }

private:
    char* m_text;
};

} // namespace gmime
