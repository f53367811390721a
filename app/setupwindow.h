#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QGroupBox;
class QToolButton;

// The initial text of the setup window's host edit. It names no server (the
// .invalid domain is reserved, RFC 2606); a send run refuses to start while
// the host edit holds exactly this text.
inline constexpr char kPlaceholderHost[] = "smtp.your-provider.invalid";

// The mail-server setup window: its two edits are the server settings
// themselves, read by the send run and saved by the main window at close.
// Save and Cancel only hide the window; what was typed stays in force.
class TSetupFrom : public QWidget {
    Q_OBJECT
public:
    explicit TSetupFrom(QWidget* parent = nullptr);

    // Shows the window without blocking and brings it to the front.
    void showSetup();

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* HostEdit;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label4;
    QLineEdit* PortEdit;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QToolButton* ToolbarButton971; // "Save"
    QToolButton* ToolbarButton972; // "Cancel"

    void ToolbarButton971Click();
    void ToolbarButton972Click();
};
