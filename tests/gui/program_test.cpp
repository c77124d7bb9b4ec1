// The program as a user runs it, in a process of its own on an X server of the test (Xvfb):
// exit code 0 after the window is closed, 1 after a start-up failure.
#include "TestFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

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
}

class ProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exitCode_data();
    void exitCode();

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
    QTest::addColumn<QString>("windowToClose");
    QTest::addColumn<int>("expectedCode");
    QTest::newRow("window closed") << false << "Quenrix DHCP Server" << 0;
    // The data folder lies under a file, so it cannot be made: the box has the window's empty title.
    QTest::newRow("start-up failure") << true << "" << 1;
}

void ProgramTest::exitCode()
{
    QFETCH(bool, startUpFails);
    QFETCH(QString, windowToClose);
    QFETCH(int, expectedCode);
    TestFolders folders;
    folders.Write("settings.cfg", TestFolders::usableSettings);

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
    xcb_window_t window = XCB_WINDOW_NONE;
    QTRY_VERIFY_WITH_TIMEOUT((window = x.FindWindow(windowToClose)) != XCB_WINDOW_NONE, 20000);
    x.RequestClose(window);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), expectedCode);
}

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
