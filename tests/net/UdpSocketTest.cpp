// The listener's socket on loopback: waking a waiting Receive, and datagrams that look like the
// wake-up (empty ones) or arrive around it.

#include "platform/UdpSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// A port of the loopback range the other tests do not use; the pid keeps parallel runs apart.
unsigned short TestPort()
{
    return static_cast<unsigned short>(40000 + getpid() % 20000);
}

void SendToSocket(const std::string& bytes, unsigned short port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(bytes.size()));
    close(fd);
}

class UdpSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "tying a socket to an interface needs root";
        ASSERT_TRUE(udp.Open("lo", TestPort()));
    }

    UdpSocket::ReceiveResult Receive(std::string& bytes)
    {
        unsigned char buffer[2048];
        std::size_t length = 0;
        const UdpSocket::ReceiveResult result = udp.Receive(buffer, sizeof buffer, length);
        bytes.assign(reinterpret_cast<const char*>(buffer), result == UdpSocket::ReceiveResult::Datagram ? length : 0);
        return result;
    }

    UdpSocket udp;
};
}

TEST_F(UdpSocketTest, EmptyDatagramIsADatagram)
{
    SendToSocket("", TestPort());
    SendToSocket("abc", TestPort());
    std::string bytes = "x";
    EXPECT_EQ(Receive(bytes), UdpSocket::ReceiveResult::Datagram);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(Receive(bytes), UdpSocket::ReceiveResult::Datagram);
    EXPECT_EQ(bytes, "abc");
}

// A hang, not a time, is what fails here: the wait is generous.
TEST_F(UdpSocketTest, WakeEndsAWaitingReceiveAndEveryLaterOne)
{
    auto waiting = std::async(std::launch::async, [this]() {
        std::string bytes;
        return Receive(bytes);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    udp.Wake();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), UdpSocket::ReceiveResult::Woken);

    SendToSocket("late", TestPort());
    std::string bytes;
    EXPECT_EQ(Receive(bytes), UdpSocket::ReceiveResult::Woken);
    EXPECT_EQ(Receive(bytes), UdpSocket::ReceiveResult::Woken);
}

TEST_F(UdpSocketTest, ReopenedSocketWaitsAgain)
{
    udp.Wake();
    udp.Close();
    ASSERT_TRUE(udp.Open("lo", TestPort()));
    SendToSocket("again", TestPort());
    std::string bytes;
    EXPECT_EQ(Receive(bytes), UdpSocket::ReceiveResult::Datagram);
    EXPECT_EQ(bytes, "again");
}
