#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh working folder and TEMP folder for one test; the old ones are back afterwards.
class TestFolders
{
public:
    // The smallest settings file that loads without a warning, with the licence marked shown.
    static inline const QByteArray usableSettings = "LicenseAgreementAccepted True\r\nPoolStartAddress 192.168.1.240\r\n"
                                                    "PoolEndAddress 192.168.1.254\r\nSubnetMask 255.255.255.0\r\n";

    TestFolders();
    ~TestFolders();
    TestFolders(const TestFolders&) = delete;
    TestFolders& operator=(const TestFolders&) = delete;

    QString Work() const;
    QString Temp() const;
    // A file of the working folder.
    QString WorkFile(const QString& name) const;
    // Writes a file of the working folder with the given bytes.
    void Write(const QString& name, const QByteArray& content) const;
    // The bytes of a file of the working folder; empty when it is missing.
    QByteArray Read(const QString& name) const;

private:
    QTemporaryDir root;
    QString previousDirectory;
    QByteArray previousTemp;
};
