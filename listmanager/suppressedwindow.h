#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QTableWidget;
class QToolButton;

// "Suppressed": the suppression file as a table of its entries (address,
// reason, date, evidence). An entry is removed (a mistaken bounce) or an
// address added by hand; each change is written to the file at once, the
// entries' reasons and the file's other lines kept.
class SuppressedWindow : public QWidget {
    Q_OBJECT
    friend struct FormNames; // the table of form names reads the controls

public:
    explicit SuppressedWindow(QWidget* parent = nullptr);

    // Reads the file and shows its entries.
    void showFile(const QString& path);
    // The command handlers; the buttons run them through the error guard.
    void onRemoveEntry();
    void onAddEntry();

private:
    void fill();

    QString m_path;
    QTableWidget* m_table;
    QLineEdit* m_addressEdit;
    QToolButton* m_addButton;
    QToolButton* m_removeButton;
    QToolButton* m_closeButton;
};
