#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Merge fields: a text that takes values from a recipient's row of the list.
//
//   {{column}}           the cell of that column (the header's name, any
//                        case, blanks around it ignored)
//   {{column|fallback}}  the fallback when the cell is empty
//   {{{{                 a literal "{{"
//
// A "{{" that no "}}" closes stays text as it is, so a message written
// before fields existed sends as it did. A value is put in as it stands:
// a value holding "{{other}}" is never read as a field.
namespace mergefields {

// How a value goes into the text: in a header line breaks become blanks,
// so that no value can start a header line of its own; in the body they stay.
// In a Markdown body a value is literal text for the HTML part (it makes no
// markup of its own), percent-encoded inside a link's target (markdown/fieldtext.h).
enum class Form { Header, Body, Markdown };

// A text parsed once; filled for every recipient from its row.
class Template {
public:
    Template() = default;
    explicit Template(const QString& text);

    bool hasFields() const { return m_hasFields; }
    // The names of its fields as written, in order, each once.
    QStringList fieldNames() const;

    // Ties every field to its column of columns (the list's header). The
    // names of fields that none of them is, each once.
    QStringList bind(const QStringList& columns);

    // A field bound to a column whose cell is empty (or blank) in cells and
    // that has no fallback: its name; empty when there is none.
    QString emptyField(const QStringList& cells) const;

    // The text for one row: every field's cell, or its fallback when the
    // cell is empty. Call bind() first; an unbound field gives nothing.
    QString fill(const QStringList& cells, Form form) const;

    // A cell of cells that a bound field would put in and that test holds
    // true for; fallbacks are the writer's own text and not looked at.
    bool anyCell(const QStringList& cells, const std::function<bool(const QString&)>& test) const;

private:
    struct Part {
        QString text; // the literal text, or the field's name
        QString fallback;
        bool isField = false;
        bool hasFallback = false;
        int column = -1; // once bound
    };
    QList<Part> m_parts;
    bool m_hasFields = false;
};

// "Unknown field {{nmae}} — did you mean {{name}}?", for each unknown name.
QStringList unknownFieldLines(const QStringList& unknownNames, const QStringList& columns);

// The column name closest to name (fewest letters changed, any case);
// empty when there are no columns.
QString closestColumn(const QString& name, const QStringList& columns);

} // namespace mergefields
