// SlowResolver.cpp: preloaded into the program by tests (LD_PRELOAD) to stand for a name server
// that never answers: a lookup of any name under ".slow.test" blocks for 20 s and then fails;
// every other name goes to the C library's resolver.
#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <cstring>

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** res) {
    using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    constexpr const char* kSlow = ".slow.test";
    const size_t n = node ? std::strlen(node) : 0, k = std::strlen(kSlow);
    if (n > k && std::strcmp(node + n - k, kSlow) == 0) {
        ::sleep(20);
        return EAI_AGAIN;
    }
    return real ? real(node, service, hints, res) : EAI_FAIL;
}
