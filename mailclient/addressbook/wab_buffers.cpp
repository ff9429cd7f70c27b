/*
 * Implements the address book's buffer functions on top of calloc. Each block starts with a Header
 * that holds a mark, root or more, and a link. allocateMore links its block into the chain that
 * starts at the root, and freeBuffer walks that chain from the root and frees every block. Both
 * allocators return the address just past the header, so headerOf gets the header back by stepping
 * back one Header.
 */
#include "mailclient/addressbook/wab_buffers.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace wab::buffers {
namespace {

// The two marks tell a root from a chained block; freeBuffer accepts only the root mark.
constexpr std::uint64_t kRootMark = 0x57414252'4f4f5421;  // a block from allocateBuffer
constexpr std::uint64_t kMoreMark = 0x5741424d'4f524521;  // a block from allocateMore

// Precedes every block; keeps the caller's part aligned for any type.
struct alignas(std::max_align_t) Header {
    Header* next;  // the chain of blocks allocated onto a root
    std::uint64_t mark;
};

Header* headerOf(void* buffer) {
    return static_cast<Header*>(buffer) - 1;
}

Header* allocate(ULONG size, std::uint64_t mark) {
    // calloc zeroes the caller's part; a size of 0 still gets a header.
    void* raw = std::calloc(1, sizeof(Header) + size);
    if (!raw) return nullptr;
    return new (raw) Header{nullptr, mark};
}

bool isOurs(Header* h) {
    return h->mark == kRootMark || h->mark == kMoreMark;
}

}  // namespace

HRESULT allocateBuffer(ULONG size, void** buffer) {
    if (!buffer) return E_INVALIDARG;
    Header* h = allocate(size, kRootMark);
    *buffer = h ? h + 1 : nullptr;
    return h ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
}

HRESULT allocateMore(ULONG size, void* parent, void** buffer) {
    // The parent may be a root or a chained block; inserting right after it keeps the new block on
    // the root's chain either way.
    if (!buffer || !parent || !isOurs(headerOf(parent))) return E_INVALIDARG;
    Header* h = allocate(size, kMoreMark);
    *buffer = h ? h + 1 : nullptr;
    if (!h) return MAPI_E_NOT_ENOUGH_MEMORY;
    Header* p = headerOf(parent);
    h->next = p->next;
    p->next = h;
    return S_OK;
}

ULONG freeBuffer(void* buffer) {
    if (!buffer) return S_OK;
    Header* h = headerOf(buffer);
    // A block from allocateMore is refused; only its root frees it.
    if (h->mark != kRootMark) return static_cast<ULONG>(E_INVALIDARG);
    while (h) {
        Header* next = h->next;
        h->mark = 0;
        std::free(h);
        h = next;
    }
    return S_OK;
}

}  // namespace wab::buffers
