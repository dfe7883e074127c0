// Preloaded into a benchmark (LD_PRELOAD) to make its disk flushes take as long as a
// given disk's: every fdatasync and fsync returns PELAGRIN_FLUSH_DELAY_US microseconds
// after the real one. A virtual disk that acknowledges a flush in some 50 us hides the
// wait a durable commit has on a disk that flushes to its medium; with a wait put back,
// the keyed observation can be set against the raw insert on such a disk.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

namespace {

using FlushCall = int (*)(int);

long flushDelayMicroseconds()
{
    static const long delay = [] {
        const char* text = std::getenv("PELAGRIN_FLUSH_DELAY_US");
        return text == nullptr ? 0L : std::strtol(text, nullptr, 10);
    }();
    return delay;
}

void waitForTheDisk()
{
    const long delay = flushDelayMicroseconds();
    if (delay <= 0) {
        return;
    }
    timespec left{delay / 1000000, (delay % 1000000) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

int flushThen(const char* name, int fd)
{
    const auto real = reinterpret_cast<FlushCall>(dlsym(RTLD_NEXT, name));
    const int result = real == nullptr ? -1 : real(fd);
    const int error = errno;
    waitForTheDisk();
    errno = error;
    return result;
}

} // namespace

extern "C" int fdatasync(int fd)
{
    return flushThen("fdatasync", fd);
}

extern "C" int fsync(int fd)
{
    return flushThen("fsync", fd);
}
