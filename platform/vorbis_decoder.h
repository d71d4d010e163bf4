// Ogg Vorbis decoding a page at a time, for a caller that holds the image and feeds it piecemeal: bytes
// in, pages out of them, packets out of the pages, and each packet's samples as floats per channel.
#pragma once

#include <cstdint>
#include <memory>

class TVorbisDecoder {
public:
    TVorbisDecoder();
    ~TVorbisDecoder();
    TVorbisDecoder(const TVorbisDecoder &) = delete;
    TVorbisDecoder &operator=(const TVorbisDecoder &) = delete;

    // Room for `n` more bytes of the image (nullptr when there is none); then `Wrote(n)` once copied.
    char *FeedBuffer(uint32_t n);
    void Wrote(uint32_t n);
    // The next whole page of the bytes fed: 1, 0 when it needs more bytes, -1 after a gap in them.
    int TakePage();
    // Starts the logical stream of the page just taken (the first one).
    void StartStream();
    // Gives the page just taken to the stream.
    void PageIn();
    // The stream's next packet: 1, 0 when it needs another page, -1 after a gap.
    int TakePacket();
    // Reads the packet just taken as the next of the three headers; false when it is none.
    bool TakeHeader();
    // Readies the synthesis once the three headers are read; false when they do not allow it.
    bool StartSynthesis();
    // Decodes the packet just taken into samples waiting to be read (a damaged packet gives none).
    void DecodePacket();
    // The samples waiting, per channel: their count, and `pcm` set to one array for each channel.
    int WaitingSamples(float **&pcm);
    // The first `n` of the waiting samples are read.
    void ReadSamples(int n);
    // The channels and sample rate the headers announced.
    int Channels() const;
    long Rate() const;

private:
    struct TState;
    std::unique_ptr<TState> s_;
};
