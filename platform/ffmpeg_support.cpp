/*
 * Stateless helpers that turn error codes into text and compute seek targets without moving the
 * stream.
 */
#include "platform/ffmpeg_support.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <cstdio>

std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int64_t AvSeekTarget(int64_t pos, int64_t size, int64_t offset, int whence) {
    int64_t target = -1;
    // Left in, the force flag would keep whence from matching its case.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = pos + offset;
        break;
    case SEEK_END:
        target = size + offset;
        break;
    default:
        return -1;
    }
    // The end itself is valid: at size 100, SEEK_END with offset 0 gives 100, with 1 gives -1.
    return target < 0 || target > size ? -1 : target;
}
