/*
 * Builds the server's parts in the constructor, links them by pointers and starts and stops them
 * as a unit. Parts that others depend on are made first, and links that run backwards are set
 * afterwards through setters. Start opens the listener before the log and the leases saver; Stop
 * closes the listener first and saves the leases near its end. The running flag decides which of
 * the two may be called next. The parts live until the destructor, so the settings, address and
 * log pointers handed out stay owned here.
 */
#include "DHCPServer.h"

#include "AddressManager.h"
#include "AppException.h"
#include "Assert.h"
#include "LeasesSaver.h"
#include "Listener.h"
#include "LogItem.h"
#include "LogManager.h"
#include "MessageProcessor.h"
#include "Settings.h"
#include "Tools.h"
#include "TransactionManager.h"

namespace
{
constexpr int majorVersion = 1;
constexpr int minorVersion = 0;
}

// A failed step leaves the parts made so far as they are: the caller ends the program, and no
// destructor may write a file on that path.
DHCPServer::DHCPServer()
    : running(false),
      listener(nullptr),
      addressManager(nullptr),
      messageProcessor(nullptr),
      settings(nullptr),
      transactionManager(nullptr),
      logManager(nullptr),
      leasesSaver(nullptr)
{
    settings = new Settings();
    transactionManager = new TransactionManager();
    addressManager = new AddressManager(settings, transactionManager);
    // The address manager was built from the settings, so the settings can learn of it only now.
    settings->SetAddressManager(addressManager);
    logManager = new LogManager(settings);
    messageProcessor = new MessageProcessor(addressManager, settings, transactionManager, logManager);
    listener = new Listener(messageProcessor, settings);
    messageProcessor->SetListener(listener);
    leasesSaver = new LeasesSaver(addressManager);
    // Relative file names resolve in the data directory from here on; the constructors above still
    // ran in the directory the program was started in.
    EnterDataDirectory();
}

DHCPServer::~DHCPServer()
{
    try
    {
        // An exception leaving a destructor would end the program, so an AppException from Stop
        // ends here.
        if (running)
            Stop();
    }
    catch (const AppException&)
    {
        // Stop has stopped everything before it reports a log failure.
    }
    // The saver, the listener and the processor go before the managers whose pointers they were
    // given.
    delete leasesSaver;
    delete listener;
    delete messageProcessor;
    delete transactionManager;
    delete addressManager;
    delete settings;
    delete logManager;
}

bool DHCPServer::IsRunning() const
{
    return running;
}

void DHCPServer::Start()
{
    ZORVIK_ASSERT(!running);
    if (!settings->IsValid())
        throw AppException(ErrorSettingsNotValid);
    // Comes before the log and the saver, so a failure here leaves neither of them to undo.
    listener->StartListening();
    if (settings->GetLoggingEnabled())
    {
        try
        {
            IPv4Address listeningAddress = listener->GetListeningAddress();
            logManager->AddLogItem(ServerStart, nullptr, &listeningAddress, false);
            logManager->StartSavingThread();
        }
        catch (const AppException& exception)
        {
            // Nothing stays running after a failed start.
            listener->StopListening();
            throw AppException(exception.GetCode());
        }
    }
    leasesSaver->Start();
    // Set last, so an exception from a step above leaves IsRunning false.
    running = true;
}

void DHCPServer::Stop()
{
    ZORVIK_ASSERT(running);
    listener->StopListening();
    leasesSaver->Stop();
    // A log failure is reported only once the server has stopped completely.
    int logFailure = 0;
    if (settings->GetLoggingEnabled())
    {
        try
        {
            logManager->AddLogItem(ServerStop, nullptr, nullptr, false);
        }
        catch (const AppException& exception)
        {
            logFailure = exception.GetCode();
        }
    }
    // Asks for the thread itself, not for the logging setting: the setting can be edited while the
    // server runs, and a thread begun by Start must end even if logging is now off.
    if (logManager->IsSavingThreadRunning())
    {
        try
        {
            logManager->StopSavingThread();
        }
        catch (const AppException& exception)
        {
            // The first failure wins: if adding the entry gave 34 and stopping the thread gives
            // 35, 34 is reported.
            if (logFailure == 0)
                logFailure = exception.GetCode();
        }
    }
    addressManager->SaveLeases();
    running = false;
    if (logFailure != 0)
        throw AppException(logFailure);
}

std::vector<IPv4Address>* DHCPServer::GetAvailableListeningAddresses()
{
    return listener->GetAvailableListeningAddresses();
}

bool DHCPServer::IsPreferredListeningAddressAvailable() const
{
    return listener->IsPreferredAddressAvailable();
}

Settings* DHCPServer::GetSettings()
{
    ZORVIK_ASSERT(settings != nullptr);
    return settings;
}

AddressManager* DHCPServer::GetAddressManager()
{
    ZORVIK_ASSERT(addressManager != nullptr);
    return addressManager;
}

LogManager* DHCPServer::GetLogManager()
{
    ZORVIK_ASSERT(logManager != nullptr);
    return logManager;
}

std::string DHCPServer::GetVersion()
{
    return Tools::IntToString(majorVersion) + "." + Tools::IntToString(minorVersion);
}

void DHCPServer::EnterDataDirectory()
{
    const std::string dataDirectory = Tools::GetDataDirectory();
    if (!Tools::DirectoryExists(dataDirectory))
        Tools::MakeDirectory(dataDirectory);
    Tools::ChangeDirectory(dataDirectory);
}
