// The main window: its layout, controls and menu, and its start, first-show
// and close sequences.
#include "mainwindow.h"

#include "app/controls.h"
#include "app/displayarea.h"
#include "app/memorows.h"
#include "app/pacedlabel.h"
#include "app/previewwindow.h"
#include "app/setupwindow.h"
#include "platform/application.h"
#include "platform/datetime.h"
#include "platform/guard.h"
#include "platform/prompts.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/onelineedit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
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

template <class Edit> Edit* edit(QWidget* parent, const char* name, const QString& text, const QString& accessibleName)
{
    auto* e = new Edit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(accessibleName);
    return e;
}

// A field's visible label; its letter moves the focus to the field.
QLabel* fieldLabel(QWidget* parent, const char* name, const QString& text, QWidget* field)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(spokenCaption(text));
    label->setBuddy(field);
    return label;
}

// The sender and message fields stand on the info-background colour.
void useInfoBackground(QWidget* w)
{
    // Background and text colour are changed as a pair: with the background alone, a dark theme
    // could leave light text on a light ground.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::Text, p.color(QPalette::ToolTipText));
    w->setPalette(p);
}

const QString kWelcome = QStringLiteral("Welcome! First click SetUp: enter your mail server, press Test. "
                                        "Then load a list and write your message.");

// Heights in pixels of the three parts above the body memo. Together they take 44 + 9 + 95 = 148
// at start, and the memo gets what is left of the client area.
constexpr int kDisplayStartHeight = 44;
constexpr int kSplitterHeight = 9;
constexpr int kMiddlePanelHeight = 95;
// The body memo keeps at least this much when the display area grows.
constexpr int kMemoMinimumHeight = 24;

} // namespace

MainWindow::MainWindow()
    : m_log([this](const QString& failure) { displayArea->appendLine(failure); },
            [](const QString& failure) { Application::prompts().message(failure); })
{
    setObjectName(QStringLiteral("DozoRodForm"));
    setWindowTitle(QStringLiteral("Skyvane Bulk Message Mailer V 1.01"));
    createToolbars();
    createClientArea();
    createHiddenControls();
    createMenu();
    connectHandlers();
    keepEditsOneLine(this);
    createSmtpClient();
    createPreview();
    resize(531, 406);
    runGuarded([this] { onCreate(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::createToolbars()
{
    filesToolbar = addToolBar(QStringLiteral("Files"));
    QToolBar* row1 = filesToolbar;
    row1->setObjectName(QStringLiteral("Toolbar971"));
    row1->setMovable(false);
    row1->setIconSize(QSize(16, 16));
    setupButton = captionButton(row1, "ToolbarButton979", QStringLiteral("Set&Up"));
    QFont link = setupButton->font();
    link.setUnderline(true);
    setupButton->setFont(link);
    setupButton->setStyleSheet(QStringLiteral("color: blue"));
    addressFileEdit = edit<DoubleClickEdit>(row1, "LstFileEdit97", QStringLiteral("Load Email List"),
                                            QStringLiteral("Email list file"));
    addressFileEdit->setPlaceholderText(QStringLiteral("Load Email List"));
    addressFileEdit->setFixedWidth(110);
    loadAddressesButton = pictureButton(row1, "ToolbarButton974", style()->standardIcon(QStyle::SP_DialogOpenButton),
                                        QStringLiteral("Load Email List"));
    saveAddressesButton = pictureButton(row1, "ToolbarButton973", style()->standardIcon(QStyle::SP_DialogSaveButton),
                                        QStringLiteral("Save Email List"));
    mailboxEdit = edit<QLineEdit>(row1, "MbxFileEdit97", QStringLiteral("Extract From Mbx File"),
                                  QStringLiteral("MBX file"));
    mailboxEdit->setToolTip(
        QStringLiteral("Enter the full path for the MBX file to scan the subject for SUBSCRIBE and extract EMail "
                       "addresses. An MBX file is a Microsoft Internet Mail file."));
    mailboxEdit->setFixedWidth(84); // room for Remove Bounced in the row
    extractButton = captionButton(row1, "ToolbarButton972", QStringLiteral("E&xtract"));
    // A picture, like Load and Save, so that the row still fits the window.
    removeUnsubscribedButton = pictureButton(row1, "RemoveUnsubscribedButton",
                                             style()->standardIcon(QStyle::SP_DialogDiscardButton),
                                             QStringLiteral("Remove Unsubscribed"));
    removeBouncedButton = pictureButton(row1, "RemoveBouncedButton",
                                        style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                        QStringLiteral("Remove Bounced"));
    addressFileLabel = fieldLabel(row1, "LstFileLabel", QStringLiteral("L&ist"), addressFileEdit);
    statusLabel = new QLabel(row1);
    setCaption(statusLabel, QStringLiteral("Status"));
    statusLabel->setObjectName(QStringLiteral("InfoLabel97"));
    statusLabel->setAccessibleName(QStringLiteral("Status"));
    statusLabel->setAlignment(Qt::AlignCenter);
    statusLabel->setTextFormat(Qt::PlainText); // no rich-text guess on each new caption
    // Fixed both ways, so that a new caption (the extraction sets one per
    // message) repaints the label without laying out the toolbar again; a
    // run widens it once for its largest caption.
    statusLabel->setFixedSize(90, statusLabel->sizeHint().height());
    statusLabel->setStyleSheet(QStringLiteral("color: blue"));
    for (QWidget* w : std::initializer_list<QWidget*>{
             setupButton, addressFileLabel, addressFileEdit, loadAddressesButton, saveAddressesButton, mailboxEdit,
             extractButton, removeUnsubscribedButton, removeBouncedButton, statusLabel})
        row1->addWidget(w);

    addToolBarBreak();

    messagesToolbar = addToolBar(QStringLiteral("Messages"));
    QToolBar* row2 = messagesToolbar;
    row2->setObjectName(QStringLiteral("Toolbar972"));
    row2->setMovable(false);
    row2->setIconSize(QSize(16, 16));
    listManagerButton = captionButton(row2, "ToolbarButton9710", QStringLiteral("List &Manager"));
    loadMessageButton = captionButton(row2, "ToolbarButton971", QStringLiteral("&Load Message File"));
    saveMessageButton = captionButton(row2, "ToolbarButton975", QStringLiteral("Sa&ve Message File"));
    sendButton = captionButton(row2, "ToolbarButton976", QStringLiteral("&Send Emails"));
    QFont bold = sendButton->font();
    bold.setBold(true);
    sendButton->setFont(bold);
    abortButton = pictureButton(row2, "ToolbarButton977", style()->standardIcon(QStyle::SP_BrowserStop),
                                QStringLiteral("Abort Sending"));
    abortButton->setEnabled(false);
    // After the abort button, which a run needs in view: a window of the
    // first size shows these two through the row's extension button.
    previewButton = captionButton(row2, "PreviewButton", QStringLiteral("Previe&w"));
    previewButton->setToolTip(QStringLiteral("The message of each recipient as it will be sent"));
    sendTestButton = captionButton(row2, "SendTestButton", QStringLiteral("Send &Test"));
    sendTestButton->setToolTip(QStringLiteral("Send the first recipient's message to one address, as a test"));
    for (QWidget* w : std::initializer_list<QWidget*>{listManagerButton, loadMessageButton, saveMessageButton,
                                                      sendButton, abortButton, previewButton, sendTestButton})
        row2->addWidget(w);
}

void MainWindow::createClientArea()
{
    clientArea = new QWidget(this);
    QWidget* client = clientArea;
    client->setObjectName(QStringLiteral("ClientArea"));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    displayArea = new DisplayArea(client);
    displayArea->setObjectName(QStringLiteral("DisplayMemo"));
    displayArea->setAccessibleName(QStringLiteral("Display Status"));
    displayArea->setFont(fixed);
    displayArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    displayArea->setFixedHeight(kDisplayStartHeight);
    displayArea->appendLine(QStringLiteral("Display Status"));

    splitter = new SplitterBar(this, client);
    splitter->setObjectName(QStringLiteral("Panel1"));
    splitter->setAccessibleName(QStringLiteral("Splitter"));
    splitter->setFixedHeight(kSplitterHeight);

    middlePanel = new QWidget(client);
    middlePanel->setObjectName(QStringLiteral("MiddlePanel"));
    middlePanel->setFixedHeight(kMiddlePanelHeight);
    composerButton = captionButton(middlePanel, "ToolbarButton9711", QStringLiteral("Message &Composer"));
    messageFileEdit = edit<DoubleClickEdit>(middlePanel, "MsgFileEdit", QStringLiteral("Message Text File"),
                                            QStringLiteral("Message Text File"));
    messageFileButton = captionButton(middlePanel, "ToolbarButton978", QStringLiteral("Message File"));
    messageFileButton->hide();
    fromEdit = edit<QLineEdit>(middlePanel, "FromEdit", QStringLiteral("Your From Email Address"),
                               QStringLiteral("Your From Email Address"));
    signOnEdit = edit<QLineEdit>(middlePanel, "SignOnEdit", QStringLiteral("Your Sign On Name"),
                                 QStringLiteral("Your Sign On Name"));
    // Their texts come from the settings, so these say what they are.
    messageFileEdit->setPlaceholderText(QStringLiteral("Message Text File"));
    fromEdit->setPlaceholderText(QStringLiteral("Your From Email Address"));
    fromEdit->setToolTip(QStringLiteral("Your From Email Address"));
    signOnEdit->setPlaceholderText(QStringLiteral("A domain name, or empty"));
    signOnEdit->setToolTip(
        QStringLiteral("Your Sign On Name: the domain name this computer gives the mail server when it greets it. "
                       "Left empty, or when it is not a domain name, the computer's own name is given."));
    subjectEdit = edit<QLineEdit>(middlePanel, "SubjectEdit", QStringLiteral("Subject"), QStringLiteral("Subject"));
    for (QWidget* w : std::initializer_list<QWidget*>{messageFileEdit, fromEdit, signOnEdit, subjectEdit})
        useInfoBackground(w);
    // Beside the message it is about: how its text is meant.
    formatBox = new QComboBox(middlePanel);
    formatBox->setObjectName(QStringLiteral("MessageFormatBox"));
    formatBox->setAccessibleName(QStringLiteral("Message format"));
    formatBox->setToolTip(QStringLiteral("Message format: Markdown also sends an HTML part written from the text"));
    formatBox->addItems({messageformat::name(MessageFormat::PlainText), messageformat::name(MessageFormat::Markdown)});
    messageFileLabel = fieldLabel(middlePanel, "MsgFileLabel", QStringLiteral("M&essage file"), messageFileEdit);
    fromLabel = fieldLabel(middlePanel, "FromLabel", QStringLiteral("F&rom"), fromEdit);
    signOnLabel = fieldLabel(middlePanel, "SignOnLabel", QStringLiteral("Sign &on"), signOnEdit);
    subjectLabel = fieldLabel(middlePanel, "SubjectLabel", QStringLiteral("Su&bject"), subjectEdit);
    // Each field with its label before it, two to a row; the edits take
    // what the labels leave.
    auto* middle = new QGridLayout(middlePanel);
    middle->setContentsMargins(4, 4, 4, 4);
    middle->setVerticalSpacing(3);
    middle->setColumnStretch(1, 1);
    middle->setColumnStretch(3, 1);
    middle->addWidget(composerButton, 0, 0, 1, 2);
    middle->addWidget(messageFileLabel, 0, 2);
    middle->addWidget(messageFileEdit, 0, 3);
    middle->addWidget(fromLabel, 1, 0);
    middle->addWidget(fromEdit, 1, 1);
    middle->addWidget(signOnLabel, 1, 2);
    middle->addWidget(signOnEdit, 1, 3);
    middle->addWidget(subjectLabel, 2, 0);
    auto* subjectRow = new QHBoxLayout;
    subjectRow->setSpacing(4);
    subjectRow->addWidget(subjectEdit, 1);
    subjectRow->addWidget(formatBox);
    middle->addLayout(subjectRow, 2, 1, 1, 3);
    // Beside the message's fields: the memo keeps the window's width, and
    // with it the rows it sends.
    middle->addWidget(createAttachmentPanel(middlePanel), 0, 4, 3, 1);
    middle->setColumnStretch(4, 1);

    messageBody = new QPlainTextEdit(QStringLiteral("EMail Message"), client);
    messageBody->setObjectName(QStringLiteral("EMailMemo"));
    messageBody->setAccessibleName(QStringLiteral("EMail Message"));
    messageBody->setFont(fixed);
    messageBody->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    messageBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageBody->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageBody->setMinimumHeight(kMemoMinimumHeight);
    tabMovesFocus(messageBody);
    m_bodyRows = new MemoRows(messageBody);

    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(displayArea);
    layout->addWidget(splitter);
    layout->addWidget(middlePanel);
    layout->addWidget(messageBody, 1);
    setCentralWidget(client);

    dateStatusBar = statusBar();
    dateStatusBar->setObjectName(QStringLiteral("StatusBar1"));
    dateStatusBar->setSizeGripEnabled(false);
    dateLabel = new QLabel(dateStatusBar);
    dateLabel->setObjectName(QStringLiteral("StatusPanel"));
    dateLabel->setAccessibleName(QStringLiteral("Date"));
    dateStatusBar->addWidget(dateLabel, 1);
}

void MainWindow::createHiddenControls()
{
    hiddenPanel = new QWidget(centralWidget());
    hiddenPanel->setObjectName(QStringLiteral("TopPanel"));
    hiddenPanel->move(24, 312);
    hiddenPanel->hide();
    auto hiddenButton = [this](const char* name, const QString& caption) {
        return captionButton<QPushButton>(hiddenPanel, name, caption);
    };
    hiddenExtractButton = hiddenButton("GetFromMbxButton", QStringLiteral("&Get List from MBX"));
    hiddenSaveAddressesButton = hiddenButton("SaveToListButton", QStringLiteral("&Save List to file"));
    hiddenLoadAddressesButton = hiddenButton("LoadFromListButton", QStringLiteral("&Load From File"));
    hiddenAddressFileEdit = edit<DoubleClickEdit>(hiddenPanel, "LstFileEdit", QString(),
                                                  QStringLiteral("Email list file"));
    hiddenMailboxEdit = edit<QLineEdit>(hiddenPanel, "MbxFileEdit", QString(), QStringLiteral("MBX file"));
    hiddenStatusLabel = new QLabel(hiddenPanel);
    hiddenStatusLabel->setObjectName(QStringLiteral("InfoLabel"));
    hiddenStatusLabel->setAccessibleName(QStringLiteral("Status"));
}

void MainWindow::createMenu()
{
    fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu->setObjectName(QStringLiteral("File1"));
    recentFilesMenu = fileMenu->addMenu(QStringLiteral("Recent Files"));
    recentFilesMenu->setObjectName(QStringLiteral("recentfiles1"));
    recentFilesPlaceholder = recentFilesMenu->addAction(QStringLiteral("Click"));
    fileMenu->addSeparator();
    openMessageAction = fileMenu->addAction(QStringLiteral("&Open Message..."));
    openAddressListAction = fileMenu->addAction(QStringLiteral("&Open Email List"));
    fileMenu->addSeparator();
    printAction = fileMenu->addAction(QStringLiteral("&Print Message"));
    fileMenu->addSeparator();
    ipCheckAction = fileMenu->addAction(QStringLiteral("IP &Check"));
    fileMenu->addSeparator();
    exitAction = fileMenu->addAction(QStringLiteral("E&xit"));
    helpAction = menuBar()->addAction(QStringLiteral("&Help"));
    // F1 opens the manual from every window of the program.
    helpAction->setShortcut(QKeySequence::HelpContents);
    helpAction->setShortcutContext(Qt::ApplicationShortcut);
    aboutAction = menuBar()->addAction(QStringLiteral("&About"));
    for (auto [action, name] : {std::pair{recentFilesPlaceholder, "Click1"},
                                {openMessageAction, "Open1"},
                                {openAddressListAction, "OpenEmailList1"},
                                {printAction, "Print1"},
                                {ipCheckAction, "IPchk1"},
                                {exitAction, "Exit1"},
                                {helpAction, "Help1"},
                                {aboutAction, "About1"}})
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
    onClick(setupButton, &MainWindow::onShowSetup);
    onClick(loadAddressesButton, &MainWindow::onLoadAddressFile);
    onClick(hiddenLoadAddressesButton, &MainWindow::onLoadAddressFile);
    onTrigger(openAddressListAction, &MainWindow::onLoadAddressFile);
    onClick(saveAddressesButton, &MainWindow::onSaveAddressFile);
    onClick(hiddenSaveAddressesButton, &MainWindow::onSaveAddressFile);
    onDoubleClick(addressFileEdit, &MainWindow::onChooseAddressFile);
    onDoubleClick(hiddenAddressFileEdit, &MainWindow::onChooseAddressFile);
    onClick(loadMessageButton, &MainWindow::onLoadMessageFile);
    onTrigger(openMessageAction, &MainWindow::onLoadMessageFile);
    onClick(saveMessageButton, &MainWindow::onSaveMessageFile);
    onDoubleClick(messageFileEdit, &MainWindow::onChooseMessageFile);
    onClick(messageFileButton, &MainWindow::onChooseMessageFile);
    onClick(extractButton, &MainWindow::onExtractSubscribers);
    onClick(hiddenExtractButton, &MainWindow::onExtractSubscribers);
    onClick(removeUnsubscribedButton, &MainWindow::onRemoveUnsubscribed);
    onClick(removeBouncedButton, &MainWindow::onRemoveBounced);
    connect(splitter, &SplitterBar::dragged, this,
            [this](QPoint p) { runGuarded([&] { onSplitterDragged(p.y() - clientTop()); }); });
    onTrigger(printAction, &MainWindow::onPrintMessage);
    onTrigger(ipCheckAction, &MainWindow::onCheckIp);
    onTrigger(exitAction, &MainWindow::onExit);
    onTrigger(helpAction, &MainWindow::onShowHelp);
    onTrigger(aboutAction, &MainWindow::onShowAbout);
    // A menu's click is its opening.
    for (QMenu* menu : {fileMenu, recentFilesMenu})
        connect(menu, &QMenu::aboutToShow, this, guarded([this] { onOpenFileMenu(); }));
}

int MainWindow::clientTop() const
{
    // The client area starts under the menu bar; the toolbars belong to it.
    const QWidget* menu = menuWidget();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a menu bar at y = 0
    // with a height of 22 has its bottom at 21, and the result is 22. A hidden menu bar takes no
    // room and gives 0.
    return menu && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
}

// Runs once, at the end of the constructor. The file names come first, since the log needs its
// name before it is opened and written to, and onShow and onClose later use the message file's
// name.
void MainWindow::onCreate()
{
    settingsFileName = Application::derivedFileName(QStringLiteral("ini"));
    workingMessageFileName = Application::derivedFileName(QStringLiteral("txt"));
    logFileName = Application::derivedFileName(QStringLiteral("log"));
    m_log.setFileName(logFileName);
    openLog();
    writeLog(QStringLiteral("---- Start ----"));
    setCaption(statusLabel, QStringLiteral("Ready"));
    dateLabel->setText(QLatin1Char(' ') + datetime::shortDate(QDate::currentDate()));
}

void MainWindow::onShow()
{
    if (!settingsLoaded) {
        settingsLoaded = true;
        displayArea->clearLines();
        const bool firstStart = !QFileInfo::exists(settingsFileName);
        readSettings();
        loadWorkingMessage();
        // A first start says what to do first, until the display has a line
        // (as a placeholder, it is no line that a command could take for
        // its own).
        if (firstStart)
            displayArea->setPlaceholderText(kWelcome);
    }
    closeLog();
}

void MainWindow::onClose()
{
    writeLog(QStringLiteral("Stop"));
    setupWindow->keepPassword(); // typed while the setup window stayed open
    writeSettings();
    saveMessageFile(workingMessageFileName);
    mbxHandler.SetActive(false);
    clearAddressList();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. They are passed over, so onShow answers only to a show the program itself asked
    // for.
    if (!event->spontaneous())
        runGuarded([this] { onShow(); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A send run first finishes the transaction in flight, so that it is
    // counted by what the server did with it; its end closes the window.
    if (sending()) {
        // Ignoring the event keeps the window open for now. The flag is set before the run is told
        // to stop, so that it already stands when the end of the run looks at it.
        event->ignore();
        m_closeAfterRun = true;
        m_sendRun->stopForClose();
        return;
    }
    // From here on the close is carried through, even if onClose fails, as its errors stay within
    // runGuarded. The flag is set first so that code called by onClose already sees the program as
    // ending.
    Application::setTerminating(true);
    runGuarded([this] { onClose(); });
    QMainWindow::closeEvent(event);
    // The program ends through this signal, because main turns off quitting with the last window.
    // The connection there is queued, so quit runs only after this handler has returned.
    emit closed();
}

void MainWindow::onSplitterDragged(int clientY)
{
    // The display area ends 35 pixels above the mouse's place in the client
    // area, and never squeezes the body memo below its minimum.
    const int limit = displayArea->height() + messageBody->height() - kMemoMinimumHeight;
    // With a display area of 44 and a memo of 200 pixels the limit is 44 + 200 - 24 = 220: clientY
    // = 128 gives a height of 93, 300 is cut to 220, and 20 would give -15 and becomes 0. The
    // inner max keeps the upper bound from falling below the lower one, for which std::clamp is
    // undefined.
    displayArea->setFixedHeight(std::clamp(clientY - 35, 0, std::max(limit, 0)));
}

// Returns false when the user cancels, with the field and the recent files left as they were. On
// success the file is recorded as recent when it is chosen, before anything has tried to read it.
bool MainWindow::chooseFileInto(QLineEdit* edit)
{
    const QString chosen = Application::prompts().openFile(openDialog);
    if (chosen.isEmpty())
        return false;
    edit->setText(chosen);
    recordRecentFile(chosen);
    return true;
}

void MainWindow::onShowSetup()
{
    setupWindow->showSetup();
}
