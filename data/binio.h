// Bounded little-endian reading and writing, shared by every loader and writer of the game and its tools.
//
// The reader never reads past its buffer: a read that does not fit sets the error flag, returns zero
// (or an empty string) and leaves the position at the end. Callers read a group of fields and check
// `Ok()` once afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class BinReader {
public:
    BinReader() = default;
    BinReader(const void *data, size_t size) : data_(static_cast<const uint8_t *>(data)), size_(size) {}
    explicit BinReader(const std::vector<uint8_t> &buf) : BinReader(buf.data(), buf.size()) {}

    bool Ok() const { return !failed_; }
    bool Failed() const { return failed_; }
    void Fail() {
        failed_ = true;
        pos_ = size_;
    }
    size_t Pos() const { return pos_; }
    size_t Size() const { return size_; }
    size_t Remaining() const { return size_ - pos_; }
    bool AtEnd() const { return pos_ >= size_; }
    const uint8_t *Data() const { return data_; }

    // Moves to an absolute position; a position past the end fails.
    bool Seek(size_t pos) {
        if (pos > size_) {
            Fail();
            return false;
        }
        pos_ = pos;
        return true;
    }
    bool Skip(size_t n) {
        if (n > Remaining()) {
            Fail();
            return false;
        }
        pos_ += n;
        return true;
    }

    // Copies n bytes out; on a short input nothing is copied (the target is zeroed) and the reader fails.
    bool Bytes(void *out, size_t n) {
        if (n > Remaining()) {
            if (n > 0 && out != nullptr)
                std::memset(out, 0, n);
            Fail();
            return false;
        }
        if (n > 0)
            std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    // A view of the next n bytes (nullptr and failure when they are not all there).
    const uint8_t *Take(size_t n) {
        if (n > Remaining()) {
            Fail();
            return nullptr;
        }
        const uint8_t *p = data_ + pos_;
        pos_ += n;
        return p;
    }

    uint8_t U8() {
        uint8_t v = 0;
        Bytes(&v, 1);
        return v;
    }
    int8_t I8() { return static_cast<int8_t>(U8()); }
    uint16_t U16() {
        uint8_t b[2] = {0, 0};
        Bytes(b, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() {
        uint8_t b[4] = {0, 0, 0, 0};
        Bytes(b, 4);
        return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64() {
        uint64_t lo = U32();
        uint64_t hi = U32();
        return lo | (hi << 32);
    }
    int64_t I64() { return static_cast<int64_t>(U64()); }
    float F32() {
        uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    double F64() {
        uint64_t u = U64();
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    bool Bool() { return U8() != 0; }

    // A length-prefixed string[n]: one length byte, then n character bytes of which the first
    // `length` count. A length above n is damage: the reader fails and the text is cut to n.
    std::string ShortString(size_t n) {
        uint8_t len = U8();
        const uint8_t *p = Take(n);
        if (p == nullptr)
            return {};
        if (len > n) {
            Fail();
            len = static_cast<uint8_t>(n);
        }
        return std::string(reinterpret_cast<const char *>(p), len);
    }
    // The same, but a length above n is only clamped, not an error.
    std::string ShortStringLenient(size_t n) {
        uint8_t len = U8();
        const uint8_t *p = Take(n);
        if (p == nullptr)
            return {};
        if (len > n)
            len = static_cast<uint8_t>(n);
        return std::string(reinterpret_cast<const char *>(p), len);
    }

private:
    const uint8_t *data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool failed_ = false;
};

class BinWriter {
public:
    std::vector<uint8_t> &Buffer() { return buf_; }
    const std::vector<uint8_t> &Buffer() const { return buf_; }
    std::vector<uint8_t> Take() { return std::move(buf_); }
    size_t Size() const { return buf_.size(); }

    void Bytes(const void *p, size_t n) {
        const uint8_t *b = static_cast<const uint8_t *>(p);
        buf_.insert(buf_.end(), b, b + n);
    }
    void Zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
    void U8(uint8_t v) { buf_.push_back(v); }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void U16(uint16_t v) {
        buf_.push_back(static_cast<uint8_t>(v));
        buf_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
    void F32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void F64(double d) {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        U64(u);
    }
    void Bool(bool b) { U8(b ? 1 : 0); }
    // string[n]: the text is cut to n characters; unused character bytes are zero.
    void ShortString(std::string_view s, size_t n) {
        size_t len = s.size() < n ? s.size() : n;
        if (len > 255)
            len = 255;
        U8(static_cast<uint8_t>(len));
        Bytes(s.data(), len);
        Zeros(n - len);
    }
    // Overwrites already written bytes (for sizes and offsets known only later).
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4 && at + i < buf_.size(); ++i)
            buf_[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }

private:
    std::vector<uint8_t> buf_;
};
