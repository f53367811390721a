#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// A sender's name, a subject and a line of text in one script.
struct ScriptText {
    const char* script;
    QString name, subject, text;
};

// Fourteen scripts, left-to-right and right-to-left, with and without
// letters outside the Basic Multilingual Plane.
const QList<ScriptText>& scriptTexts();

// A Markdown message around the script's text: a heading, a list, a link,
// a table and a code block, each holding some of it.
QStringList markdownRows(const ScriptText& script);

} // namespace testsupport
