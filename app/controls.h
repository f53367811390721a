#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QMimeData>
#include <QTreeWidget>

class QPlainTextEdit;

// The edit of a file's path, which reports double-clicks (they choose a
// file for it). A path too long for it shows its start and its file name
// with an ellipsis between while the edit has no focus, and the whole path
// is its tooltip.
class DoubleClickEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DoubleClickEdit(const QString& text, QWidget* parent = nullptr);

    // The text as the edit shows it now.
    QString shownText() const;

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect() const;
};

// Tab and Shift+Tab move the focus out of a memo, as in every other field;
// Ctrl+Tab types a tab.
void tabMovesFocus(QPlainTextEdit* memo);

// A bar that is dragged up and down with the mouse; while the button is
// held it reports the mouse position in the coordinates of the widget given
// as its frame of reference.
class SplitterBar : public QFrame {
    Q_OBJECT
public:
    SplitterBar(QWidget* reference, QWidget* parent);

signals:
    void dragged(QPoint positionInReference);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_reference;
    bool m_dragging = false;
};

// A list that takes files dragged onto it from a file manager; Delete asks
// for the current row to go.
class FileDropTree : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

signals:
    void dropped(const QMimeData* data);
    void deletePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
