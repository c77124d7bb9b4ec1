#include "AppException.h"
#include "MainWindow.h"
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

    int exitCode = 1;
    try
    {
        MainWindow window(nullptr);
        window.setVisible(true);
        if (Tools::ContainsArgument(argc, argv, "-m"))
            window.setWindowState(Qt::WindowMinimized);
        if (Tools::ContainsArgument(argc, argv, "-s"))
            window.StartServerIfStopped();
        exitCode = QApplication::exec();
    }
    catch (const AppException&)
    {
        // The window has told the user already.
        exitCode = 1;
    }
    return exitCode;
}
