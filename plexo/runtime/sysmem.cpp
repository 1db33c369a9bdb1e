// sysmem.cpp: the plug-in allocator (sysmem_*), its accounting and fault
// injection, and the bounded text functions (strncpy_zero, snprintf_zero).
#include "runtime.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Every block carries its size in front of it, so that freeing can keep the
// byte count; the header keeps the block maximally aligned.
struct alignas(std::max_align_t) BlockHeader {
    t_atom_long bytes;
};

struct Accounts {
    t_atom_long live_blocks = 0;
    t_atom_long live_bytes = 0;
    t_atom_long requests = 0;
    t_atom_long fail_next = 0;
    // The request number from which on (or at which only, when not
    // persistent) requests are refused; 0 when none is set.
    t_atom_long fail_at = 0;
    bool fail_persistent = false;
    t_atom_long refused = 0;
};

Accounts &accounts() {
    static Accounts a;
    return a;
}

// Counts the request and tells whether fault injection refuses it.
bool refuse_request() {
    Accounts &a = accounts();
    ++a.requests;
    bool refuse = false;
    if (a.fail_next > 0) {
        --a.fail_next;
        refuse = true;
    }
    if (a.fail_at > 0 && (a.requests == a.fail_at || (a.fail_persistent && a.requests > a.fail_at)))
        refuse = true;
    if (refuse) ++a.refused;
    return refuse;
}

}  // namespace

namespace plexo {

void *counted_zero_block(std::size_t bytes) {
    void *block = sysmem_newptr(static_cast<t_atom_long>(bytes));
    if (block) std::memset(block, 0, bytes);
    return block;
}

}  // namespace plexo

extern "C" {

PLEXO_API void *sysmem_newptr(t_atom_long bytes) PLEXO_NOEXCEPT {
    if (refuse_request() || bytes < 0) return nullptr;
    auto *header = static_cast<BlockHeader *>(
        std::malloc(sizeof(BlockHeader) + static_cast<std::size_t>(bytes)));
    if (!header) return nullptr;
    header->bytes = bytes;
    Accounts &a = accounts();
    ++a.live_blocks;
    a.live_bytes += bytes;
    return header + 1;
}

PLEXO_API void sysmem_freeptr(void *block) PLEXO_NOEXCEPT {
    if (!block) return;
    BlockHeader *header = static_cast<BlockHeader *>(block) - 1;
    Accounts &a = accounts();
    --a.live_blocks;
    a.live_bytes -= header->bytes;
    std::free(header);
}

PLEXO_API void sysmem_copyptr(const void *source, void *destination,
                              t_atom_long bytes) PLEXO_NOEXCEPT {
    if (!source || !destination || bytes <= 0) return;
    std::memmove(destination, source, static_cast<std::size_t>(bytes));
}

PLEXO_API char *strncpy_zero(char *destination, const char *source,
                             t_atom_long size) PLEXO_NOEXCEPT {
    if (!destination || size <= 0) return destination;
    std::size_t limit = static_cast<std::size_t>(size) - 1;
    std::size_t length = 0;
    if (source) {
        const void *end = std::memchr(source, '\0', limit);
        length = end ? static_cast<std::size_t>(static_cast<const char *>(end) - source) : limit;
    }
    if (length) std::memcpy(destination, source, length);
    destination[length] = '\0';
    return destination;
}

PLEXO_API int snprintf_zero(char *buffer, size_t size, const char *format, ...) PLEXO_NOEXCEPT {
    if (!buffer || size == 0) return 0;
    if (!format) {
        buffer[0] = '\0';
        return 0;
    }
    va_list args;
    va_start(args, format);
    int wanted = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    if (wanted < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf terminates; report what fits, not what was wanted.
    std::size_t written = static_cast<std::size_t>(wanted);
    return static_cast<int>(written < size ? written : size - 1);
}

PLEXO_API t_atom_long plexo_sysmem_live_blocks(void) PLEXO_NOEXCEPT {
    return accounts().live_blocks;
}
PLEXO_API t_atom_long plexo_sysmem_live_bytes(void) PLEXO_NOEXCEPT { return accounts().live_bytes; }
PLEXO_API t_atom_long plexo_sysmem_requests(void) PLEXO_NOEXCEPT { return accounts().requests; }
PLEXO_API void plexo_sysmem_fail_next(t_atom_long count) PLEXO_NOEXCEPT {
    accounts().fail_next = count > 0 ? count : 0;
}

PLEXO_API void plexo_sysmem_fail_at(t_atom_long n, int from_then_on) PLEXO_NOEXCEPT {
    Accounts &a = accounts();
    // the count cannot overflow: a process makes far fewer than 2^63 requests
    a.fail_at = n > 0 ? a.requests + n : 0;
    a.fail_persistent = n > 0 && from_then_on != 0;
}

PLEXO_API t_atom_long plexo_sysmem_refusals(void) PLEXO_NOEXCEPT { return accounts().refused; }

}  // extern "C"
