#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// The setup window's labels and edits: each with its form name as its
// object name, and its caption as its accessible name.
QLabel* setupLabel(const char* name, const QString& text, QWidget* parent, QWidget* buddy = nullptr);
QLineEdit* setupEdit(const char* name, const QString& accessibleName, QWidget* parent);
