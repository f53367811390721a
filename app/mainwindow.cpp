// The main window: its layout, controls and menu, and its start, first-show
// and close sequences.
#include "mainwindow.h"

#include "app/controls.h"
#include "app/displayarea.h"
#include "app/memorows.h"
#include "app/setupwindow.h"
#include "platform/application.h"
#include "platform/datetime.h"
#include "platform/guard.h"

#include <QCloseEvent>
#include <QDate>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* captionButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setAccessibleName(caption);
    return b;
}

// A button that shows only a picture carries its command as name and tip.
QToolButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture,
                           const QString& command)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(picture));
    b->setAccessibleName(command);
    b->setToolTip(command);
    return b;
}

template <class Edit>
Edit* edit(QWidget* parent, const char* name, const QString& text, const QString& accessibleName)
{
    auto* e = new Edit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(accessibleName);
    return e;
}

// The sender and message fields stand on the info-background colour.
void useInfoBackground(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::Text, p.color(QPalette::ToolTipText));
    w->setPalette(p);
}

constexpr int kDisplayStartHeight = 44;
constexpr int kSplitterHeight = 9;
constexpr int kMiddlePanelHeight = 95;
// The body memo keeps at least this much when the display area grows.
constexpr int kMemoMinimumHeight = 24;

} // namespace

MainWindow::MainWindow()
    : m_log([this](const QString& failure) { DisplayMemo->appendLine(failure); })
{
    setObjectName(QStringLiteral("DozoRodForm"));
    setWindowTitle(QStringLiteral("Skyvane Bulk Message Mailer V 1.01"));
    createToolbars();
    createClientArea();
    createHiddenControls();
    createMenu();
    connectHandlers();
    createSmtpClient();
    move(224, 147);
    resize(531, 406);
    runGuarded([this] { FormCreate(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::createToolbars()
{
    QToolBar* row1 = addToolBar(QStringLiteral("Files"));
    row1->setObjectName(QStringLiteral("Toolbar971"));
    row1->setMovable(false);
    row1->setIconSize(QSize(16, 16));
    ToolbarButton979 = captionButton(row1, "ToolbarButton979", QStringLiteral("SetUp"));
    QFont link = ToolbarButton979->font();
    link.setUnderline(true);
    ToolbarButton979->setFont(link);
    ToolbarButton979->setStyleSheet(QStringLiteral("color: blue"));
    LstFileEdit97 = edit<DoubleClickEdit>(row1, "LstFileEdit97", QStringLiteral("Load Email List"),
                                          QStringLiteral("Email list file"));
    LstFileEdit97->setFixedWidth(110);
    ToolbarButton974 = pictureButton(row1, "ToolbarButton974", QStyle::SP_DialogOpenButton,
                                     QStringLiteral("Load Email List"));
    ToolbarButton973 = pictureButton(row1, "ToolbarButton973", QStyle::SP_DialogSaveButton,
                                     QStringLiteral("Save Email List"));
    MbxFileEdit97 = edit<QLineEdit>(row1, "MbxFileEdit97", QStringLiteral("Extract From Mbx File"),
                                    QStringLiteral("MBX file"));
    MbxFileEdit97->setToolTip(QStringLiteral(
        "Enter the full path for the MBX file to scan the subject for SUBSCRIBE and extract EMail "
        "addresses. An MBX file is a Microsoft Internet Mail file."));
    MbxFileEdit97->setFixedWidth(110);
    ToolbarButton972 = captionButton(row1, "ToolbarButton972", QStringLiteral("Extract"));
    InfoLabel97 = new QLabel(QStringLiteral("Status"), row1);
    InfoLabel97->setObjectName(QStringLiteral("InfoLabel97"));
    InfoLabel97->setAccessibleName(QStringLiteral("Status"));
    InfoLabel97->setAlignment(Qt::AlignCenter);
    InfoLabel97->setTextFormat(Qt::PlainText); // no rich-text guess on each new caption
    // Fixed both ways, so that a new caption (the extraction sets one per
    // message) repaints the label without laying out the toolbar again.
    InfoLabel97->setFixedSize(90, InfoLabel97->sizeHint().height());
    InfoLabel97->setStyleSheet(QStringLiteral("color: blue"));
    for (QWidget* w : std::initializer_list<QWidget*>{ToolbarButton979, LstFileEdit97, ToolbarButton974,
                                                      ToolbarButton973, MbxFileEdit97, ToolbarButton972,
                                                      InfoLabel97})
        row1->addWidget(w);

    addToolBarBreak();

    QToolBar* row2 = addToolBar(QStringLiteral("Messages"));
    row2->setObjectName(QStringLiteral("Toolbar972"));
    row2->setMovable(false);
    row2->setIconSize(QSize(16, 16));
    ToolbarButton9710 = captionButton(row2, "ToolbarButton9710", QStringLiteral("List Manager"));
    ToolbarButton971 = captionButton(row2, "ToolbarButton971", QStringLiteral("Load Message File"));
    ToolbarButton975 = captionButton(row2, "ToolbarButton975", QStringLiteral("Save Message File"));
    ToolbarButton976 = captionButton(row2, "ToolbarButton976", QStringLiteral("Send Emails"));
    QFont bold = ToolbarButton976->font();
    bold.setBold(true);
    ToolbarButton976->setFont(bold);
    ToolbarButton977 = pictureButton(row2, "ToolbarButton977", QStyle::SP_BrowserStop,
                                     QStringLiteral("Abort Sending"));
    ToolbarButton977->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{ToolbarButton9710, ToolbarButton971, ToolbarButton975,
                                                      ToolbarButton976, ToolbarButton977})
        row2->addWidget(w);
}

void MainWindow::createClientArea()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    DisplayMemo = new DisplayArea(client);
    DisplayMemo->setObjectName(QStringLiteral("DisplayMemo"));
    DisplayMemo->setAccessibleName(QStringLiteral("Display Status"));
    DisplayMemo->setFont(fixed);
    DisplayMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DisplayMemo->setFixedHeight(kDisplayStartHeight);
    DisplayMemo->appendLine(QStringLiteral("Display Status"));

    Panel1 = new SplitterBar(this, client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAccessibleName(QStringLiteral("Splitter"));
    Panel1->setFixedHeight(kSplitterHeight);

    MiddlePanel = new QWidget(client);
    MiddlePanel->setObjectName(QStringLiteral("MiddlePanel"));
    MiddlePanel->setFixedHeight(kMiddlePanelHeight);
    ToolbarButton9711 = captionButton(MiddlePanel, "ToolbarButton9711", QStringLiteral("Message Composer"));
    MsgFileEdit = edit<DoubleClickEdit>(MiddlePanel, "MsgFileEdit", QStringLiteral("Message Text File"),
                                        QStringLiteral("Message Text File"));
    ToolbarButton978 = captionButton(MiddlePanel, "ToolbarButton978", QStringLiteral("Message File"));
    ToolbarButton978->hide();
    FromEdit = edit<QLineEdit>(MiddlePanel, "FromEdit", QStringLiteral("Your From Email Address"),
                               QStringLiteral("Your From Email Address"));
    SignOnEdit = edit<QLineEdit>(MiddlePanel, "SignOnEdit", QStringLiteral("Your Sign On Name"),
                                 QStringLiteral("Your Sign On Name"));
    SubjectEdit = edit<QLineEdit>(MiddlePanel, "SubjectEdit", QStringLiteral("Subject"),
                                  QStringLiteral("Subject"));
    for (QWidget* w : std::initializer_list<QWidget*>{MsgFileEdit, FromEdit, SignOnEdit, SubjectEdit})
        useInfoBackground(w);
    auto* middle = new QGridLayout(MiddlePanel);
    middle->setContentsMargins(4, 4, 4, 4);
    middle->setVerticalSpacing(3);
    middle->addWidget(ToolbarButton9711, 0, 0);
    middle->addWidget(MsgFileEdit, 0, 1);
    middle->addWidget(FromEdit, 1, 0);
    middle->addWidget(SignOnEdit, 1, 1);
    middle->addWidget(SubjectEdit, 2, 0, 1, 2);

    EMailMemo = new QPlainTextEdit(QStringLiteral("EMail Message"), client);
    EMailMemo->setObjectName(QStringLiteral("EMailMemo"));
    EMailMemo->setAccessibleName(QStringLiteral("EMail Message"));
    EMailMemo->setFont(fixed);
    EMailMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    EMailMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EMailMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EMailMemo->setMinimumHeight(kMemoMinimumHeight);
    m_bodyRows = new MemoRows(EMailMemo);

    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(DisplayMemo);
    layout->addWidget(Panel1);
    layout->addWidget(MiddlePanel);
    layout->addWidget(EMailMemo, 1);
    setCentralWidget(client);

    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel = new QLabel(StatusBar1);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setAccessibleName(QStringLiteral("Date"));
    StatusBar1->addWidget(StatusPanel, 1);
}

void MainWindow::createHiddenControls()
{
    TopPanel = new QWidget(centralWidget());
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->move(24, 312);
    TopPanel->hide();
    auto hiddenButton = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, TopPanel);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(caption);
        return b;
    };
    GetFromMbxButton = hiddenButton("GetFromMbxButton", QStringLiteral("&Get List from MBX"));
    SaveToListButton = hiddenButton("SaveToListButton", QStringLiteral("&Save List to file"));
    LoadFromListButton = hiddenButton("LoadFromListButton", QStringLiteral("&Load From File"));
    LstFileEdit = edit<DoubleClickEdit>(TopPanel, "LstFileEdit", QString(), QStringLiteral("Email list file"));
    MbxFileEdit = edit<QLineEdit>(TopPanel, "MbxFileEdit", QString(), QStringLiteral("MBX file"));
    InfoLabel = new QLabel(TopPanel);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setAccessibleName(QStringLiteral("Status"));
}

void MainWindow::createMenu()
{
    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    recentfiles1 = File1->addMenu(QStringLiteral("Recent Files"));
    recentfiles1->setObjectName(QStringLiteral("recentfiles1"));
    Click1 = recentfiles1->addAction(QStringLiteral("Click"));
    File1->addSeparator();
    Open1 = File1->addAction(QStringLiteral("&Open Message..."));
    OpenEmailList1 = File1->addAction(QStringLiteral("&Open Email List"));
    File1->addSeparator();
    Print1 = File1->addAction(QStringLiteral("&Print Message"));
    File1->addSeparator();
    IPchk1 = File1->addAction(QStringLiteral("IP &Check"));
    File1->addSeparator();
    Exit1 = File1->addAction(QStringLiteral("E&xit"));
    Help1 = menuBar()->addAction(QStringLiteral("&Help"));
    About1 = menuBar()->addAction(QStringLiteral("&About"));
    for (auto [action, name] : {std::pair{Click1, "Click1"}, {Open1, "Open1"}, {OpenEmailList1, "OpenEmailList1"},
                                {Print1, "Print1"}, {IPchk1, "IPchk1"}, {Exit1, "Exit1"}, {Help1, "Help1"},
                                {About1, "About1"}})
        action->setObjectName(QLatin1String(name));
}

void MainWindow::connectHandlers()
{
    auto onClick = [this](QAbstractButton* b, void (MainWindow::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, guarded([this, handler] { (this->*handler)(); }));
    };
    auto onTrigger = [this](QAction* a, void (MainWindow::*handler)()) {
        connect(a, &QAction::triggered, this, guarded([this, handler] { (this->*handler)(); }));
    };
    auto onDoubleClick = [this](DoubleClickEdit* e, void (MainWindow::*handler)()) {
        connect(e, &DoubleClickEdit::doubleClicked, this, guarded([this, handler] { (this->*handler)(); }));
    };
    onClick(ToolbarButton979, &MainWindow::ToolbarButton979Click);
    onClick(ToolbarButton974, &MainWindow::LoadFromListButtonClick);
    onClick(LoadFromListButton, &MainWindow::LoadFromListButtonClick);
    onTrigger(OpenEmailList1, &MainWindow::LoadFromListButtonClick);
    onClick(ToolbarButton973, &MainWindow::SaveToListButtonClick);
    onClick(SaveToListButton, &MainWindow::SaveToListButtonClick);
    onDoubleClick(LstFileEdit97, &MainWindow::LstFileEditDblClick);
    onDoubleClick(LstFileEdit, &MainWindow::LstFileEditDblClick);
    onClick(ToolbarButton971, &MainWindow::MsgFileLoadButtonClick);
    onTrigger(Open1, &MainWindow::MsgFileLoadButtonClick);
    onClick(ToolbarButton975, &MainWindow::SaveMsgFileButtonClick);
    onDoubleClick(MsgFileEdit, &MainWindow::MsgFileEditDblClick);
    onClick(ToolbarButton978, &MainWindow::MsgFileEditDblClick);
    onClick(ToolbarButton972, &MainWindow::GetFromMbxButtonClick);
    onClick(GetFromMbxButton, &MainWindow::GetFromMbxButtonClick);
    connect(Panel1, &SplitterBar::dragged, this,
            [this](QPoint p) { runGuarded([&] { DisplayMemoDragOver(p.y() - clientTop()); }); });
    onTrigger(Print1, &MainWindow::Print1Click);
    onTrigger(IPchk1, &MainWindow::IPchk1Click);
    onTrigger(Exit1, &MainWindow::Exit1Click);
    onTrigger(Help1, &MainWindow::Help1Click);
    onTrigger(About1, &MainWindow::About);
    // A menu's click is its opening.
    for (QMenu* menu : {File1, recentfiles1})
        connect(menu, &QMenu::aboutToShow, this, guarded([this] { File1Click(); }));
}

int MainWindow::clientTop() const
{
    // The client area starts under the menu bar; the toolbars belong to it.
    const QWidget* menu = menuWidget();
    return menu && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
}

void MainWindow::FormCreate()
{
    SettingsFileName = Application::derivedFileName(QStringLiteral("ini"));
    WorkingMessageFileName = Application::derivedFileName(QStringLiteral("txt"));
    LogFileName = Application::derivedFileName(QStringLiteral("log"));
    m_log.setFileName(LogFileName);
    OpenLog();
    WriteLog(QStringLiteral("---- Start ----"));
    InfoLabel97->setText(QStringLiteral("Ready"));
    StatusPanel->setText(QLatin1Char(' ') + datetime::shortDate(QDate::currentDate()));
}

void MainWindow::FormShow()
{
    if (!SettingsLoaded) {
        SettingsLoaded = true;
        DisplayMemo->clearLines();
        ReadSettings();
        LoadEMailMessage(WorkingMessageFileName);
    }
    CloseLog();
}

void MainWindow::FormClose()
{
    WriteLog(QStringLiteral("Stop"));
    SetupForm->KeepPassword(); // typed while the setup window stayed open
    WriteSettings();
    SaveEMailMessage(WorkingMessageFileName);
    MbxHandler.SetActive(false);
    MessageLines = {};
    ClearAddressList();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    Application::setTerminating(true);
    runGuarded([this] { FormClose(); });
    QMainWindow::closeEvent(event);
    emit closed();
}

void MainWindow::DisplayMemoDragOver(int clientY)
{
    // The display area ends 35 pixels above the mouse's place in the client
    // area, and never squeezes the body memo below its minimum.
    const int limit = DisplayMemo->height() + EMailMemo->height() - kMemoMinimumHeight;
    DisplayMemo->setFixedHeight(std::clamp(clientY - 35, 0, std::max(limit, 0)));
}

bool MainWindow::ChooseFileInto(QLineEdit* edit)
{
    const QString chosen = Application::prompts().openFile(OpenDialog1);
    if (chosen.isEmpty())
        return false;
    edit->setText(chosen);
    UpdateOldies(chosen);
    return true;
}

void MainWindow::ToolbarButton979Click()
{
    SetupForm->showSetup();
}
