#pragma once

#include <QString>

// The question a run asks once before it starts when rows leave a field
// without a fallback empty: Yes sends them with it empty, No leaves those
// recipients out, Cancel starts nothing. The command answers it from
// --empty-fields.
namespace fieldcheck {

inline const QString kEmptyFieldsStart = QStringLiteral("Rows with an empty field: ");

inline QString emptyFieldsQuestion(qsizetype rows, const QString& field)
{
    return kEmptyFieldsStart
        + QStringLiteral("%1 recipients have no value for {{%2}} (or another field without a fallback). "
                         "Send their messages with it empty? Yes sends them, No skips those recipients, "
                         "Cancel sends nothing.")
              .arg(rows)
              .arg(field);
}

inline bool isEmptyFieldsQuestion(const QString& text)
{
    return text.startsWith(kEmptyFieldsStart);
}

} // namespace fieldcheck
