#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <system_error>
#include <thread>

#include "desktop/single_instance.h"

namespace somvara::desktop {

namespace {

constexpr char kCame = 'F';

// An abstract socket address: no file, and the kernel frees the name with its last socket, so a
// window that crashed leaves nothing that would keep the next one out.
struct Address {
    sockaddr_un address = {};
    socklen_t length = 0;

    explicit Address(const std::string& name)
    {
        address.sun_family = AF_UNIX;
        const std::size_t size = std::min(name.size(), sizeof address.sun_path - 1);
        std::memcpy(address.sun_path + 1, name.data(), size);
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
};

int Socket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

bool WaitReadable(int socket, std::chrono::milliseconds patience)
{
    pollfd watched = {socket, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&watched, 1, static_cast<int>(patience.count()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

}  // namespace

std::string InstanceName(const std::filesystem::path& workFolder)
{
    const std::filesystem::path full = FullFolderName(workFolder);
    // one user's claim: another user's window on a shared folder is not theirs to bring forward
    return "somvara-" + FolderHash(full.native()) + "-" + std::to_string(getuid());
}

SingleInstance::SingleInstance(const std::filesystem::path& workFolder) : name_(InstanceName(workFolder))
{
    const int listening = Socket();
    // without a socket nothing can be told apart: this start runs as it would alone
    if (listening < 0)
        return;
    const Address address(name_);
    if (bind(listening, address.get(), address.length) == 0 && listen(listening, SOMAXCONN) == 0) {
        handle_ = listening;
        return;
    }
    first_ = errno != EADDRINUSE;
    close(listening);
}

SingleInstance::~SingleInstance()
{
    if (handle_ >= 0)
        close(static_cast<int>(handle_));
}

bool SingleInstance::BringRunningForward(std::chrono::milliseconds patience) const
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const Address address(name_);
    for (;;) {
        const int connection = Socket();
        if (connection < 0)
            return false;
        if (connect(connection, address.get(), address.length) == 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            char answer = 0;
            const bool came = WaitReadable(connection, std::max(left, std::chrono::milliseconds(0))) &&
                              read(connection, &answer, 1) == 1 && answer == kCame;
            close(connection);
            return came;
        }
        close(connection);
        // the running window may be between taking the name and listening on it; or gone
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int SingleInstance::RequestSocket() const { return static_cast<int>(handle_); }

void SingleInstance::AnswerRequests(const std::function<void()>& comeForward) const
{
    if (handle_ < 0)
        return;
    const int listening = static_cast<int>(handle_);
    // every waiting start, without blocking when another took it meanwhile
    while (WaitReadable(listening, std::chrono::milliseconds(0))) {
        const int request = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (request < 0)
            return;
        comeForward();
        const char came = kCame;
        // a start that gave up waiting has closed its end: nothing to tell, and no signal for it
        [[maybe_unused]] const ssize_t sent = send(request, &came, 1, MSG_NOSIGNAL);
        close(request);
    }
}

}  // namespace somvara::desktop
