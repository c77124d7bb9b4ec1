/*
 * Gives a test its own work and temp folders, makes them the current directory and TEMP, and puts
 * the previous values back when destroyed. Both settings belong to the whole process, so objects
 * using relative paths should be created after this one.
 */
#include "TestFolders.h"

#include <QDir>
#include <QFile>

TestFolders::TestFolders() : previousDirectory(QDir::currentPath()), previousTemp(qgetenv("TEMP"))
{
    QDir(root.path()).mkpath("work");
    QDir(root.path()).mkpath("temp");
    QDir::setCurrent(Work());
    qputenv("TEMP", Temp().toLocal8Bit());
}

TestFolders::~TestFolders()
{
    QDir::setCurrent(previousDirectory);
    qputenv("TEMP", previousTemp);
}

QString TestFolders::Work() const
{
    return root.filePath("work");
}

QString TestFolders::Temp() const
{
    return root.filePath("temp");
}

QString TestFolders::WorkFile(const QString& name) const
{
    return QDir(Work()).filePath(name);
}

void TestFolders::Write(const QString& name, const QByteArray& content) const
{
    QFile file(WorkFile(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

QByteArray TestFolders::Read(const QString& name) const
{
    QFile file(WorkFile(name));
    // A file that cannot be opened reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
