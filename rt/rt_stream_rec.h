// The fields of an RtStream record behind a far pointer, for the stream
// routines. Every field is read and written through the checked accessors.
#pragma once

#include <cstdint>

#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_ref.h"
#include "rt/rt_stream.h"

struct StreamRec {
    uint32_t p;  // far pointer of the record

    Mem<int16_t> level() const { return Mem<int16_t>{fp_add(p, kStreamLevel)}; }
    Mem<uint16_t> flags() const { return Mem<uint16_t>{fp_add(p, kStreamFlags)}; }
    Mem<int8_t> fd() const { return Mem<int8_t>{fp_add(p, kStreamFd)}; }
    Mem<int16_t> bsize() const { return Mem<int16_t>{fp_add(p, kStreamBsize)}; }
    Mem<uint32_t> buffer() const { return Mem<uint32_t>{fp_add(p, kStreamBuffer)}; }
    Mem<uint32_t> curp() const { return Mem<uint32_t>{fp_add(p, kStreamCurp)}; }
    Mem<uint16_t> istemp() const { return Mem<uint16_t>{fp_add(p, kStreamIstemp)}; }
    Mem<uint16_t> token() const { return Mem<uint16_t>{fp_add(p, kStreamToken)}; }
    // The far pointer of the record's own one-byte buffer.
    uint32_t hold() const { return fp_add(p, kStreamHold); }
    // The record is valid while its token holds its own offset.
    bool valid() const { return token() == vm_off(p); }
};

// The number of records the table walks cover: _nfile, but never beyond the
// 20 records of the table (the words after it are _nfile and _openfd).
inline int rt_stream_limit() {
    const int16_t n = gv::_nfile;
    return n < 0 ? 0 : n > kStreamCount ? kStreamCount : n;
}
