// The program as a user runs it, in a process of its own on an X server of the test (Xvfb):
// exit code 0 after the window is closed or the session ends, 1 after a start-up failure.
#include "DhcpTestClient.h"
#include "NetNamespace.h"
#include "Settings.h"
#include "TestFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A connection to the test's X server that finds the program's windows and asks them to close,
// as a window manager does for the title bar's close button.
class XDisplay
{
public:
    explicit XDisplay(const QByteArray& name) : connection(xcb_connect(name.constData(), nullptr))
    {
        if (xcb_connection_has_error(connection) == 0)
            root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    ~XDisplay() { xcb_disconnect(connection); }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool IsConnected() const { return xcb_connection_has_error(connection) == 0; }

    // The first visible top-level window of the program whose title is the given one.
    xcb_window_t FindWindow(const QString& title)
    {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
        if (!tree)
            return XCB_WINDOW_NONE;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            if (IsViewable(children[i]) && Property(children[i], XCB_ATOM_WM_CLASS).contains("zorvik") &&
                QString::fromUtf8(Property(children[i], XCB_ATOM_WM_NAME)) == title)
                return children[i];
        return XCB_WINDOW_NONE;
    }

    void RequestClose(xcb_window_t window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = Atom("WM_PROTOCOLS");
        event.data.data32[0] = Atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, false, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
    }

private:
    bool IsViewable(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
            &std::free);
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    QByteArray Property(xcb_window_t window, xcb_atom_t property)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(
                connection, xcb_get_property(connection, false, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                nullptr),
            &std::free);
        if (!reply)
            return {};
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    xcb_atom_t Atom(const char* name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr),
            &std::free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    xcb_connection_t* connection;
    xcb_window_t root = XCB_WINDOW_NONE;
};

// The given signals ignored until the object goes, as nohup and shells leave them to the
// programs they start.
class IgnoredSignals
{
public:
    explicit IgnoredSignals(const QList<int>& signalNumbers) : signalNumbers(signalNumbers)
    {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        previousActions.resize(signalNumbers.size());
        for (qsizetype i = 0; i < signalNumbers.size(); ++i)
            sigaction(signalNumbers[i], &ignore, &previousActions[i]);
    }
    ~IgnoredSignals()
    {
        for (qsizetype i = 0; i < signalNumbers.size(); ++i)
            sigaction(signalNumbers[i], &previousActions[i], nullptr);
    }
    IgnoredSignals(const IgnoredSignals&) = delete;
    IgnoredSignals& operator=(const IgnoredSignals&) = delete;

private:
    QList<int> signalNumbers;
    std::vector<struct sigaction> previousActions;
};

// The program started in a network namespace on the given X server, with the given signals
// ignored from its start; killed at the latest when the object goes.
class ProgramInNamespace
{
public:
    ProgramInNamespace(const std::string& namespaceName, const QByteArray& display,
                       const std::vector<std::string>& argv, const std::string& outputFile,
                       const QList<int>& ignoredSignals = {})
        : pid(Start(namespaceName, display, argv, outputFile, ignoredSignals))
    {
    }
    ~ProgramInNamespace()
    {
        if (pid > 0)
            StopProgram(pid, SIGKILL);
    }
    ProgramInNamespace(const ProgramInNamespace&) = delete;
    ProgramInNamespace& operator=(const ProgramInNamespace&) = delete;

    bool IsRunning() { return pid > 0 && !HasEnded(); }

    void Signal(int signalNumber) const
    {
        if (pid > 0)
            kill(pid, signalNumber);
    }

    // Sends the signal, again every millisecond until the program has ended when repeated, and
    // gives the program 20 s to end: its exit code, or nothing when it did not end by itself.
    std::optional<int> EndBySignal(int signalNumber, bool repeated = false)
    {
        Signal(signalNumber);
        QElapsedTimer timer;
        timer.start();
        while (IsRunning())
        {
            if (timer.elapsed() > 20000)
                return std::nullopt;
            if (repeated)
            {
                usleep(1000);
                Signal(signalNumber);
            }
            else
            {
                QTest::qWait(50);
            }
        }
        return exitCode;
    }

private:
    static int Start(const std::string& namespaceName, const QByteArray& display, const std::vector<std::string>& argv,
                     const std::string& outputFile, const QList<int>& ignoredSignals)
    {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display);
        IgnoredSignals ignored(ignoredSignals);
        const int started = StartProgramInNamespace(namespaceName, argv, outputFile);
        qputenv("QT_QPA_PLATFORM", platform);
        return started;
    }

    // Reaps the program once it has ended and keeps its exit code (nothing after a signal).
    bool HasEnded()
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != pid)
            return false;
        pid = 0;
        exitCode = WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
        return true;
    }

    int pid;
    std::optional<int> exitCode;
};

// A pool of the test network, the log on, the licence not yet shown.
const QByteArray serverSettings = "PoolStartAddress 10.77.0.10\r\nPoolEndAddress 10.77.0.12\r\n"
                                  "SubnetMask 255.255.0.0\r\nLoggingEnabled True\r\n";

// DISCOVER, OFFER, REQUEST, ACK, the DISCOVER repeated until the server answers; the address
// acknowledged, empty when the exchange failed.
QString ObtainLease(DhcpTestClient& client, const MacAddress& mac)
{
    std::optional<DhcpPacket> offer;
    QElapsedTimer timer;
    timer.start();
    for (std::uint32_t xid = 0x5a100000; !offer && timer.elapsed() < 20000; ++xid)
    {
        client.Send(DhcpPacket::Make(1, xid, mac));
        for (std::optional<DhcpPacket> reply; !offer && (reply = client.ReceivePacket(500));)
            if (reply->xid == xid && reply->Type() == 2)
                offer = reply;
    }
    if (!offer)
        return {};
    DhcpPacket request = DhcpPacket::Make(3, offer->xid, mac);
    request.AddAddress(54, "10.77.0.1").AddAddress(50, OctetsToString(offer->yiaddr));
    client.Send(request);
    for (std::optional<DhcpPacket> reply; (reply = client.ReceivePacket(5000));)
        if (reply->xid == request.xid && reply->Type() == 5)
            return QString::fromStdString(OctetsToString(reply->yiaddr));
    return {};
}
}

class ProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exitCode_data();
    void exitCode();
    void terminationSignal_data();
    void terminationSignal();
    void terminationSignalDuringStartUp();

private:
    QProcess xvfb;
    QByteArray display;
};

void ProgramTest::initTestCase()
{
    const QString server = QStandardPaths::findExecutable("Xvfb");
    if (server.isEmpty())
        QSKIP("Xvfb is not installed");
    QVERIFY(QFile::exists(ZORVIK_PROGRAM_PATH));
    // Xvfb picks a free display and writes its number to the given descriptor, here its output.
    xvfb.start(server, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"});
    QVERIFY(xvfb.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine(), 10000);
    display = ":" + xvfb.readLine().trimmed();
}

void ProgramTest::cleanupTestCase()
{
    xvfb.terminate();
    xvfb.waitForFinished();
}

void ProgramTest::exitCode_data()
{
    QTest::addColumn<bool>("startUpFails");
    QTest::addColumn<qint64>("settingsFileSize");
    QTest::addColumn<QStringList>("windowsToClose");
    QTest::addColumn<int>("expectedCode");
    const QString title = "Quenrix DHCP Server";
    QTest::newRow("window closed") << false << qint64(0) << QStringList{title} << 0;
    // The data folder lies under a file, so it cannot be made: the box has the window's empty title.
    QTest::newRow("start-up failure") << true << qint64(0) << QStringList{""} << 1;
    // Refused unread: the warning box bears the window's title, the About box follows (the
    // licence line was not read), then the window.
    QTest::newRow("settings file too large to hold")
        << false << qint64(Settings::MAX_FILE_SIZE + 1) << QStringList{title, "O programie", title} << 0;
}

void ProgramTest::exitCode()
{
    QFETCH(bool, startUpFails);
    QFETCH(qint64, settingsFileSize);
    QFETCH(QStringList, windowsToClose);
    QFETCH(int, expectedCode);
    TestFolders folders;
    folders.Write("settings.cfg", TestFolders::usableSettings);
    if (settingsFileSize > 0)
        QVERIFY(QFile::resize(folders.WorkFile("settings.cfg"), settingsFileSize));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", display);
    environment.insert("TEMP", folders.Temp());
    QProcess program;
    if (startUpFails)
    {
        // A working folder under /usr sends the data folder to the user's data folder.
        environment.insert("XDG_DATA_HOME", "/dev/null/data");
        program.setWorkingDirectory("/usr");
    }
    else
    {
        program.setWorkingDirectory(folders.Work());
    }
    program.setProcessEnvironment(environment);
    program.start(ZORVIK_PROGRAM_PATH, {});
    QVERIFY(program.waitForStarted());

    XDisplay x(display);
    QVERIFY(x.IsConnected());
    for (const QString& title : windowsToClose)
    {
        xcb_window_t window = XCB_WINDOW_NONE;
        QTRY_VERIFY_WITH_TIMEOUT((window = x.FindWindow(title)) != XCB_WINDOW_NONE, 20000);
        x.RequestClose(window);
    }
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), expectedCode);
}

void ProgramTest::terminationSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("repeated");
    QTest::addColumn<QList<int>>("ignoredAtStart");
    QTest::newRow("SIGTERM") << SIGTERM << false << QList<int>();
    QTest::newRow("SIGINT") << SIGINT << false << QList<int>();
    QTest::newRow("SIGHUP") << SIGHUP << false << QList<int>();
    // Every moment of the ending meets a signal, down to the process's exit.
    QTest::newRow("SIGTERM repeated until the end") << SIGTERM << true << QList<int>();
    QTest::newRow("SIGHUP and SIGINT ignored at start") << SIGTERM << false << QList<int>{SIGHUP, SIGINT};
}

// Root only: the server runs in a network namespace of the test.
void ProgramTest::terminationSignal()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, repeated);
    QFETCH(QList<int>, ignoredAtStart);
    if (!NetNamespacePair::CanCreate())
        QSKIP("needs root to make network namespaces");
    TestFolders folders;
    folders.Write("settings.cfg", "LicenseAgreementAccepted True\r\n" + serverSettings);
    NetNamespacePair network("10.77.0.1", 16);
    std::unique_ptr<DhcpTestClient> client;
    {
        ScopedNetNamespace inClient(network.ClientNamespace());
        client = std::make_unique<DhcpTestClient>(network.ClientInterface());
    }
    ProgramInNamespace program(network.ServerNamespace(), display, {ZORVIK_PROGRAM_PATH, "-s"},
                               folders.WorkFile("output.txt").toStdString(), ignoredAtStart);

    const MacAddress mac = {0x02, 0x5a, 0x76, 0x6b, 0x00, 0x07};
    QCOMPARE(ObtainLease(*client, mac), QString("10.77.0.10"));
    if (!ignoredAtStart.isEmpty())
    {
        for (int ignored : ignoredAtStart)
            program.Signal(ignored);
        // A handled signal ends the program well within this time.
        QTest::qWait(500);
        QVERIFY(program.IsRunning());
        QCOMPARE(ObtainLease(*client, {0x02, 0x5a, 0x76, 0x6b, 0x00, 0x08}), QString("10.77.0.11"));
    }
    // Written when the server started: only the save at the end brings it back.
    QVERIFY(QFile::remove(folders.WorkFile("settings.cfg")));

    QCOMPARE(program.EndBySignal(signalNumber, repeated), std::optional<int>(0));
    QVERIFY(folders.Read("settings.cfg").contains("PoolStartAddress 10.77.0.10\r\n"));
    const QByteArray log = folders.Read("log.txt");
    QVERIFY(log.contains(": DHCP ACK sent, client hardware address = 02:5a:76:6b:00:07"));
    QVERIFY(log.endsWith(": Server stop\r\n"));
    QFile leases(QDir(folders.Temp()).filePath("zorvik_leases_10.77.0.1.dat"));
    QVERIFY(leases.open(QIODevice::ReadOnly));
    const QByteArray stored = leases.readAll();
    // The client's hardware address, then the address item 10.77.0.10 with a CR before each LF.
    QVERIFY(stored.contains(QByteArray("\x02\x5a\x76\x6b\x00\x07\x04\x00\x00\x00\x0d\x0a\x4d\x00\x0d\x0a", 16)));
}

// Root only, as above. A first start with "-s": the licence box opens before the event loop runs.
void ProgramTest::terminationSignalDuringStartUp()
{
    if (!NetNamespacePair::CanCreate())
        QSKIP("needs root to make network namespaces");
    TestFolders folders;
    folders.Write("settings.cfg", serverSettings);
    NetNamespacePair network("10.77.0.1", 16);
    ProgramInNamespace program(network.ServerNamespace(), display, {ZORVIK_PROGRAM_PATH, "-s"},
                               folders.WorkFile("output.txt").toStdString());
    XDisplay x(display);
    QVERIFY(x.IsConnected());
    QTRY_VERIFY_WITH_TIMEOUT(x.FindWindow("O programie") != XCB_WINDOW_NONE, 20000);
    // Written when the box opened: only the save at the end brings it back.
    QVERIFY(QFile::remove(folders.WorkFile("settings.cfg")));

    QCOMPARE(program.EndBySignal(SIGTERM), std::optional<int>(0));
    QVERIFY(folders.Read("settings.cfg").contains("LicenseAgreementAccepted True\r\n"));
    // The program was asked to end before the server's start.
    QVERIFY(!folders.Read("log.txt").contains("Server start"));
}

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
