/*
 * Wraps libogg and libvorbis in small steps that the caller must run in order. Fed bytes gather in
 * Sync, TakePage fills Page from them and TakePacket fills Packet from the stream, and the calls
 * that follow work on whatever was taken last. The three header packets go through TakeHeader
 * before StartSynthesis; later packets go through DecodePacket, and their samples are fetched with
 * WaitingSamples and released with ReadSamples.
 */
#include "platform/vorbis_decoder.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

struct TVorbisDecoder::TState {
    ogg_sync_state Sync{};
    ogg_stream_state Stream{};
    ogg_page Page{};
    ogg_packet Packet{};
    vorbis_info Info{};
    vorbis_comment Comment{};
    vorbis_dsp_state Dsp{};
    vorbis_block Block{};
    // Record which parts were initialised, so that the destructor clears just those.
    bool StreamReady = false, DspReady = false, BlockReady = false;
};

TVorbisDecoder::TVorbisDecoder() : s_(std::make_unique<TState>()) {
    ogg_sync_init(&s_->Sync);
    vorbis_info_init(&s_->Info);
    vorbis_comment_init(&s_->Comment);
}

TVorbisDecoder::~TVorbisDecoder() {
    if (s_->StreamReady)
        ogg_stream_clear(&s_->Stream);
    // The block refers to the synthesis state, and that to Info, so they are cleared in this
    // order.
    if (s_->BlockReady)
        vorbis_block_clear(&s_->Block);
    if (s_->DspReady)
        vorbis_dsp_clear(&s_->Dsp);
    vorbis_comment_clear(&s_->Comment);
    vorbis_info_clear(&s_->Info);
    ogg_sync_clear(&s_->Sync);
}

char *TVorbisDecoder::FeedBuffer(uint32_t n) {
    return ogg_sync_buffer(&s_->Sync, static_cast<long>(n));
}

void TVorbisDecoder::Wrote(uint32_t n) {
    ogg_sync_wrote(&s_->Sync, static_cast<long>(n));
}

int TVorbisDecoder::TakePage() {
    return ogg_sync_pageout(&s_->Sync, &s_->Page);
}

void TVorbisDecoder::StartStream() {
    // Only the serial number is taken from the page; its packets arrive once PageIn is called for
    // it.
    ogg_stream_init(&s_->Stream, ogg_page_serialno(&s_->Page));
    s_->StreamReady = true;
}

void TVorbisDecoder::PageIn() {
    ogg_stream_pagein(&s_->Stream, &s_->Page);
}

int TVorbisDecoder::TakePacket() {
    return ogg_stream_packetout(&s_->Stream, &s_->Packet);
}

bool TVorbisDecoder::TakeHeader() {
    return vorbis_synthesis_headerin(&s_->Info, &s_->Comment, &s_->Packet) >= 0;
}

bool TVorbisDecoder::StartSynthesis() {
    if (vorbis_synthesis_init(&s_->Dsp, &s_->Info) != 0)
        return false;
    s_->DspReady = true;
    if (vorbis_block_init(&s_->Dsp, &s_->Block) != 0)
        return false;
    s_->BlockReady = true;
    return true;
}

void TVorbisDecoder::DecodePacket() {
    if (vorbis_synthesis(&s_->Block, &s_->Packet) == 0)
        vorbis_synthesis_blockin(&s_->Dsp, &s_->Block);
}

int TVorbisDecoder::WaitingSamples(float **&pcm) {
    // The arrays belong to the decoder, and the same samples are offered again until ReadSamples
    // releases them.
    return vorbis_synthesis_pcmout(&s_->Dsp, &pcm);
}

void TVorbisDecoder::ReadSamples(int n) {
    vorbis_synthesis_read(&s_->Dsp, n);
}

int TVorbisDecoder::Channels() const {
    return s_->Info.channels;
}

long TVorbisDecoder::Rate() const {
    return s_->Info.rate;
}
