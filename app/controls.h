#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QMimeData>
#include <QTreeWidget>

// An edit that reports double-clicks (they choose a file for it).
class DoubleClickEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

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

// A list that takes files dragged onto it from a file manager.
class FileDropTree : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

signals:
    void dropped(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
