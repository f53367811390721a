#pragma once

#include <QString>
#include <QStringList>

class IniFile;
class QMimeData;

// The main window's attachments: file names as chosen, dropped or typed
// (merge fields allowed, invoices/{{id}}.pdf), sent with every message in
// this order. They live in the settings file, never in a message file's text.
class AttachmentList {
public:
    const QStringList& names() const { return m_names; }

    // Adds a name once; false for an empty one or one already listed.
    bool add(const QString& name);
    // The local files of a drop, each added; folders and other links are passed by.
    int addDropped(const QMimeData& data);
    void removeAt(qsizetype index);
    // The name typed over the one at index; an empty one removes it.
    void rename(qsizetype index, const QString& name);

    // What the list shows beside a name: the file's size ("12.3 KB"),
    // "per recipient" when fields choose the file, or "not found".
    static QString sizeText(const QString& name);

    // Section "Attachments" of the settings: Count, then File1, File2, ...
    void read(const IniFile& ini);
    void write(IniFile& ini) const;

private:
    QStringList m_names;
};
