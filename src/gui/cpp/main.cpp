#include "AppException.h"
#include "MainWindow.h"
#include "TerminationSignals.h"
#include "Tools.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTranslator translator;
    // Without the catalogue beside the program the texts stay Polish.
    static_cast<void>(translator.load(QCoreApplication::applicationDirPath() + "/zorvik_en"));
    QCoreApplication::installTranslator(&translator);

    // The end of the session, of the system or of the terminal ends the program as "Zakończ" does.
    TerminationSignals terminationSignals;
    MainWindow* runningWindow = nullptr;
    QObject::connect(&terminationSignals, &TerminationSignals::received, [&runningWindow] {
        // A box open meanwhile (during the start-up too) is closed, so that nothing waits for it.
        QWidget* closed = nullptr;
        while (QWidget* box = QApplication::activeModalWidget())
        {
            if (box == closed || !box->close())
                break;
            closed = box;
        }
        if (runningWindow != nullptr)
            runningWindow->Quit();
    });

    int exitCode = 1;
    try
    {
        MainWindow window(nullptr);
        // Asked to end during the construction (the first start's About box), the program
        // neither shows the window nor starts the server.
        if (!TerminationSignals::IsReceived())
        {
            window.setVisible(true);
            if (Tools::ContainsArgument(argc, argv, "-m"))
                window.setWindowState(Qt::WindowMinimized);
            if (Tools::ContainsArgument(argc, argv, "-s"))
                window.StartServerIfStopped();
        }
        runningWindow = &window;
        // A signal during the start-up ends the program as soon as it stands.
        exitCode = TerminationSignals::IsReceived() ? 0 : QApplication::exec();
        runningWindow = nullptr;
    }
    catch (const AppException&)
    {
        // The window has told the user already.
        exitCode = 1;
    }
    return exitCode;
}
