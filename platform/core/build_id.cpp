// The build-id note of the running executable, read from its program headers in memory.
#include "platform/core/build_id.h"

#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/fnv1a.h"

namespace gp {

namespace {

constexpr uint32_t kBuildIdNote = 3;  // NT_GNU_BUILD_ID
constexpr size_t kAlign = 4;          // note fields are padded to 4 bytes in ELF64 too

std::string hex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

size_t padded(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

// The first object dl_iterate_phdr reports is the executable itself.
int fromNotes(dl_phdr_info* info, size_t, void* out) {
    auto& id = *static_cast<std::string*>(out);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        auto* p = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
        size_t left = ph.p_memsz;
        while (left >= sizeof(ElfW(Nhdr))) {
            ElfW(Nhdr) n;
            std::memcpy(&n, p, sizeof n);
            size_t size = sizeof n + padded(n.n_namesz) + padded(n.n_descsz);
            if (size > left) break;
            const unsigned char* name = p + sizeof n;
            if (n.n_type == kBuildIdNote && n.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0 && n.n_descsz > 0) {
                id = hex(name + padded(n.n_namesz), n.n_descsz);
                return 1;
            }
            p += size;
            left -= size;
        }
    }
    return 1;  // only the executable is looked at
}

std::string fileHash() {
    // FNV-1a over the executable's bytes: slower than the note, but any build tells apart.
    std::ifstream f("/proc/self/exe", std::ios::binary);
    if (!f) return {};
    uint64_t h = kFnv1aStart;
    char buf[1 << 16];
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        h = fnv1a(std::string_view(buf, (size_t)f.gcount()), h);
        if (!f) break;
    }
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = (unsigned char)(h >> (56 - 8 * i));
    return "fnv-" + hex(b, 8);
}

}  // namespace

const std::string& buildIdentity() {
    static const std::string id = [] {
        std::string s;
        dl_iterate_phdr(fromNotes, &s);
        return s.empty() ? fileHash() : s;
    }();
    return id;
}

}  // namespace gp
