/*
 * Fills FrameTable, GraphicsSets and Palettes from graphics files held whole in memory. A loader
 * fetches the bytes from a pak or a loose file and hands a BinReader to a parser, which checks the
 * target, writes the set's header and runs ReadFrames with a callback for its format. A frame
 * enters the table only after its record was read and its pixel stream passed the check. A missing
 * loose file throws, while a missing pak entry returns false; damage inside a file is reported and
 * also gives false.
 */
#include "data/graphics_files.h"

#include "core/ascii_case.h"
#include <algorithm>
#include <vector>

#include "core/err_sites.h"
#include "core/game_error.h"
#include "core/game_state.h"
#include "data/graphics_format.h"
#include "data/graphics_names.h"
#include "data/paks.h"
#include "data/pixel_streams.h"
#include "media/sound.h"
#include "net/message_envelope.h"
#include "platform/files.h"

namespace {

// A missing loose file is an error of the game's installation: it goes to the tick's handler.
void ReadLooseFile(const std::string &fileName, std::vector<uint8_t> &bytes) {
    const std::string path = NativePath(DataPath + fileName);
    if (!ReadWholeFile(path, bytes))
        throw GameError("Cannot open file \"" + DataPath + fileName + "\"");
}

// The frame number is the position in the file, counted from 0, not the slot; -1 means the damage
// concerns the file as a whole and leaves the number out.
void ReportDamage(const std::string &fileName, int64_t frame, const std::string &why) {
    std::string text = "Graphics file damaged: " + fileName;
    if (frame >= 0)
        text += " frame " + std::to_string(frame);
    ReportError(text + ": " + why);
}

// Has to pass before StartSet, which indexes GraphicsSets with Set and subtracts First from the
// slot count as an unsigned room.
bool CheckTarget(const std::string &fileName, int32_t Set, int32_t First) {
    if (Set < 0 || Set >= GraphicsSetCount || First < 0 || First >= FrameSlotCount) {
        ReportError("Graphics set out of range: " + fileName + " set " + std::to_string(Set) + " first " +
                    std::to_string(First));
        return false;
    }
    return true;
}

// Sets the header of a set that a file is about to fill. FrameCount is the file's count, but never
// more than the slots the file can reach.
void StartSet(const std::string &fileName, int32_t Set, int32_t First, uint32_t count) {
    uint32_t room = static_cast<uint32_t>(FrameSlotCount - First);
    if (count > room) {
        ReportDamage(fileName, -1,
                     std::to_string(count) + " frames do not fit from slot " + std::to_string(First));
        // Only this copy is cut; the caller goes on with the file's full count. With First ten
        // below FrameSlotCount and 12 frames, FrameCount becomes 10, and ReadFrames stores up to
        // ten frames, then stops at the eleventh and returns false.
        count = room;
    }
    // Name and count are replaced, not added to, so a set filled from several files keeps those of
    // the last one. The count includes slots whose frames are refused later.
    GraphicsSets[Set].Name = GraphicsSetName(fileName);
    GraphicsSets[Set].FrameCount = count;
}

// The caller must have checked count against the bytes left, because the array is allocated before
// anything is read. A count of 0 leaves out null, so the frame's count has to be looked at before
// its list. The same holds for the two list readers below.
void ReadShapeQuads(BinReader &r, std::unique_ptr<TShapeQuad[]> &out, uint16_t count) {
    if (count == 0)
        return;
    out = std::make_unique<TShapeQuad[]>(count);
    for (uint16_t i = 0; i < count; ++i)
        for (TShapeCorner &c : out[i].P) {
            c.X = r.I32();
            c.Y = r.I32();
        }
}

// The file groups a quad's values by kind, not by corner: all screen points, then all space
// points, normals, U, V and orientations. Changing the order of these loops would shift every
// later value.
void ReadFrameQuads(BinReader &r, std::unique_ptr<TFrameQuad[]> &out, uint16_t count) {
    if (count == 0)
        return;
    out = std::make_unique<TFrameQuad[]>(count);
    for (uint16_t i = 0; i < count; ++i) {
        TFrameQuad &q = out[i];
        for (TMeshPoint2 &p : q.Screen) {
            p.X = r.I32();
            p.Y = r.I32();
        }
        for (TMeshPoint3 &p : q.Space) {
            p.X = r.I32();
            p.Y = r.I32();
            p.Z = r.I32();
        }
        for (TMeshNormal &n : q.Normal) {
            n.X = r.F32();
            n.Y = r.F32();
            n.Z = r.F32();
        }
        for (float &u : q.U)
            u = r.F32();
        for (float &v : q.V)
            v = r.F32();
        for (TMeshOrientation &o : q.Orientation) {
            o.A = r.F32();
            o.B = r.F32();
            o.C = r.F32();
            o.D = r.F32();
        }
    }
}

// Corners are 16-bit here, against 32-bit in ReadShapeQuads, and one height for the whole quad
// follows them.
void ReadHeightQuads(BinReader &r, std::unique_ptr<THeightQuad[]> &out, uint16_t count) {
    if (count == 0)
        return;
    out = std::make_unique<THeightQuad[]>(count);
    for (uint16_t i = 0; i < count; ++i) {
        for (THeightCorner &c : out[i].P) {
            c.X = r.I16();
            c.Y = r.I16();
        }
        out[i].Height = r.I16();
    }
}

// Reads the pixel stream of P bytes into the frame; false when the file ends first.
bool ReadPixels(BinReader &r, TFrameRec &frame, uint32_t size) {
    // Tested before the allocation, so a damaged size cannot ask for a huge buffer.
    if (size > r.Remaining()) {
        r.Fail();
        return false;
    }
    frame.PixelSize = size;
    // An empty stream is accepted: PixelSize is 0 and Pixels stays null, which later users of the
    // frame must allow for.
    if (size > 0) {
        frame.Pixels = std::make_unique<uint8_t[]>(size);
        r.Bytes(frame.Pixels.get(), size);
    }
    return r.Ok();
}

// Refused means the record was read to its end, so the reader stands at the next one; Truncated
// means the place of the next record is unknown.
enum class FrameRead { Good, Refused, Truncated };

// Reads the fixed fields, then the lists, then the pixels, and judges the name and the stream only
// once all of them are consumed. That order is what lets ReadFrames carry on after a refusal.
FrameRead ReadFc3Frame(BinReader &r, TFrameRec &frame, bool renameFrames, std::string &why) {
    const uint32_t pixelSize = r.U32();
    const uint8_t nameLength = r.U8();
    const uint8_t *name = r.Take(nameLength);
    // Must come before the name is used, as a failed Take gives no bytes to copy.
    if (!r.Ok()) {
        why = "record ends early";
        return FrameRead::Truncated;
    }
    frame.Name.assign(reinterpret_cast<const char *>(name), nameLength);
    // Overwrites the last two characters and keeps the length: "walk01" becomes "walkpq". Names of
    // one character or none stay as they are.
    if (renameFrames && frame.Name.size() > 1) {
        frame.Name[frame.Name.size() - 2] = 'p';
        frame.Name[frame.Name.size() - 1] = 'q';
    }
    frame.CanvasWidth = static_cast<uint16_t>(r.U32());
    frame.CanvasHeight = static_cast<uint16_t>(r.U32());
    frame.RowCount = static_cast<uint16_t>(r.U32());
    frame.Left = r.I32();
    frame.Top = r.I32();
    frame.Right = r.I32();
    frame.Bottom = r.I32();
    frame.HasAlpha = r.U32() != 0 ? 1 : 0;
    r.U32(); // reserved
    // The format flags are set before ValidatePixelStream, which receives nothing but the frame.
    frame.IsTrueColour = 1;
    frame.IsPaletted = 0;
    frame.IsShadow = 0;
    frame.Palette = nullptr;
    // Both edges belong to the box, hence the 1: Left 10 and Right 19 give a width of 10. The sum
    // is unsigned because extreme edges from a file could overflow a signed one, which is
    // undefined; unsigned values just wrap.
    frame.Width = static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<uint32_t>(frame.Right) - static_cast<uint32_t>(frame.Left) + 1u));
    frame.Height = static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<uint32_t>(frame.Bottom) - static_cast<uint32_t>(frame.Top) + 1u));
    r.Bytes(frame.Properties, sizeof frame.Properties);
    frame.ShapeCount1 = r.U16();
    frame.ShapeCount2 = r.U16();
    frame.ShapeCount3 = r.U16();
    frame.QuadCount = r.U16();
    frame.HeightQuadCount = r.U16();
    if (!r.Ok()) {
        why = "record ends early";
        return FrameRead::Truncated;
    }
    // The counts are checked against what is left before anything is allocated.
    const uint64_t listBytes =
        (uint64_t{frame.ShapeCount1} + frame.ShapeCount2 + frame.ShapeCount3) * ShapeQuadFileSize +
        uint64_t{frame.QuadCount} * FrameQuadFileSize + uint64_t{frame.HeightQuadCount} * HeightQuadFileSize;
    // The total is kept in 64 bits, so large counts together with a 32-bit pixel size cannot wrap
    // round to a small number and slip past this test.
    if (listBytes + pixelSize > r.Remaining()) {
        r.Fail();
        why = "lists or pixels run past the end of the file";
        return FrameRead::Truncated;
    }
    ReadShapeQuads(r, frame.ShapeQuads1, frame.ShapeCount1);
    ReadShapeQuads(r, frame.ShapeQuads2, frame.ShapeCount2);
    ReadShapeQuads(r, frame.ShapeQuads3, frame.ShapeCount3);
    ReadFrameQuads(r, frame.Quads, frame.QuadCount);
    ReadHeightQuads(r, frame.HeightQuads, frame.HeightQuadCount);
    if (!ReadPixels(r, frame, pixelSize)) {
        why = "pixels run past the end of the file";
        return FrameRead::Truncated;
    }
    // Tested this late on purpose: the length byte allows up to 255 characters, and returning
    // before the lists and pixels were read would leave the reader in the middle of the record.
    if (nameLength > MaxFrameNameLength) {
        why = "name of " + std::to_string(nameLength) + " characters";
        return FrameRead::Refused;
    }
    if (!ValidatePixelStream(frame)) {
        why = "pixel stream outside the frame";
        return FrameRead::Refused;
    }
    return FrameRead::Good;
}

// The 16-byte header and the stream of a paletted or shadow frame; the flags must be set already.
FrameRead ReadSmallFrame(BinReader &r, TFrameRec &frame, std::string &why) {
    // The box edges are unsigned 16-bit values here, so unlike an ".fc3" frame this kind cannot
    // start left of or above its canvas origin.
    frame.CanvasWidth = r.U16();
    frame.CanvasHeight = r.U16();
    frame.Left = r.U16();
    frame.Top = r.U16();
    frame.Right = r.U16();
    frame.Bottom = r.U16();
    frame.RowCount = r.U16();
    const uint32_t pixelSize = r.U16();
    if (!r.Ok()) {
        why = "header ends early";
        return FrameRead::Truncated;
    }
    if (!ReadPixels(r, frame, pixelSize)) {
        why = "pixels run past the end of the file";
        return FrameRead::Truncated;
    }
    // For shadow frames this check also guards ScaleShadowSet, which writes through the spans of
    // the stream without testing them again.
    if (!ValidatePixelStream(frame)) {
        why = "pixel stream outside the frame";
        return FrameRead::Refused;
    }
    return FrameRead::Good;
}

// The frame loop shared by the three set kinds. `readFrame` fills a fresh record.
template <typename ReadOne>
bool ReadFrames(BinReader &r, const std::string &fileName, int32_t Set, int32_t First, uint32_t count,
                bool fromPaks, ReadOne readFrame) {
    // A refused frame turns the result false but the loop goes on, so false can still mean that
    // most slots were filled. A count of 0 gives true.
    bool good = true;
    for (uint32_t k = 0; k < count; ++k) {
        // 64 bits wide because count comes straight from the file, and First plus a large k would
        // overflow 32 bits.
        const int64_t slot = int64_t{First} + k;
        if (slot >= FrameSlotCount) {
            ReportDamage(fileName, k, "no frame slot left");
            return false;
        }
        // Runs before each frame, since reading a large set in one stretch would otherwise leave
        // sound and network waiting until its end.
        if (fromPaks) {
            SoundFrame(0);
            ServiceNetworkDuringWork();
        }
        // A new record each time, so nothing carries over from the frame before. The table takes
        // ownership on success; otherwise the record is freed at the end of this pass.
        auto frame = std::make_unique<TFrameRec>();
        std::string why;
        FrameRead result = readFrame(r, *frame, why);
        if (result == FrameRead::Good) {
            // A frame already in the slot is released here, so pointers to it must not be kept
            // across a reload.
            FrameTable[Set][slot] = std::move(frame);
            continue;
        }
        // A refused frame leaves its slot empty; after a truncated one the rest cannot be found.
        FrameTable[Set][slot].reset();
        ReportDamage(fileName, k, why);
        good = false;
        // Slots after this one are not touched and keep whatever an earlier load put there.
        if (result == FrameRead::Truncated)
            return false;
    }
    return good;
}

// The file starts with the frame count; a paletted one then holds a single palette shared by all
// its frames. Shadow files go straight on to the frames.
bool ReadSmallFrameSet(BinReader &r, const std::string &fileName, int32_t Set, int32_t First, bool paletted,
                       float factor, bool fromPaks) {
    if (!CheckTarget(fileName, Set, First))
        return false;
    const uint32_t count = r.U32();
    const uint8_t *palette = nullptr;
    if (paletted) {
        const uint8_t *bytes = r.Take(PaletteSize);
        if (bytes != nullptr) {
            // Palettes owns the copy and frames hold only a bare pointer into it. Growth of the
            // list moves the owners but not the arrays, so older frames stay valid; removing an
            // entry would leave its frames dangling. Each load of a paletted file adds an entry,
            // even when the file was loaded before.
            Palettes.push_back(std::make_unique<uint8_t[]>(PaletteSize));
            std::copy(bytes, bytes + PaletteSize, Palettes.back().get());
            PaletteCount = static_cast<int32_t>(Palettes.size());
            palette = Palettes.back().get();
        }
    }
    // One test covers both the count and the palette. It stands before StartSet, so a file with a
    // broken header leaves the set's old name and count in place.
    if (!r.Ok()) {
        ReportDamage(fileName, -1, "header ends early");
        return false;
    }
    StartSet(fileName, Set, First, count);
    return ReadFrames(r, fileName, Set, First, count, fromPaks,
                      [&](BinReader &reader, TFrameRec &frame, std::string &why) {
                          // These flags go in first because ReadSmallFrame validates the stream
                          // and the header itself does not say which kind of frame it is.
                          frame.IsShadow = paletted ? 0 : 1;
                          frame.HasAlpha = 1;
                          frame.IsPaletted = paletted ? 1 : 0;
                          frame.IsTrueColour = 0;
                          frame.Palette = palette;
                          FrameRead result = ReadSmallFrame(reader, frame, why);
                          // Scaling waits for a Good result, as it walks the stream and must not
                          // meet one that failed the check.
                          if (result == FrameRead::Good && !paletted)
                              ScaleShadowSet(&frame, factor);
                          return result;
                      });
}

} // namespace

// The file header is the frame count alone; everything else, names included, is stored with each
// frame.
bool ReadFrameSetFc3(BinReader &r, const std::string &fileName, int32_t Set, int32_t First, bool renameFrames,
                     bool fromPaks) {
    SetErrSite(2220);
    if (!CheckTarget(fileName, Set, First))
        return false;
    const uint32_t count = r.U32();
    if (!r.Ok()) {
        ReportDamage(fileName, -1, "header ends early");
        return false;
    }
    StartSet(fileName, Set, First, count);
    return ReadFrames(r, fileName, Set, First, count, fromPaks,
                      [&](BinReader &reader, TFrameRec &frame, std::string &why) {
                          return ReadFc3Frame(reader, frame, renameFrames, why);
                      });
}

bool ReadFrameSetFcZ(BinReader &r, const std::string &fileName, int32_t Set, int32_t First, bool fromPaks) {
    SetErrSite(2221);
    // The factor is a filler: paletted frames are never scaled.
    return ReadSmallFrameSet(r, fileName, Set, First, true, 1.0f, fromPaks);
}

bool ReadShadowSetFcS(BinReader &r, const std::string &fileName, int32_t Set, int32_t First, float Factor,
                      bool fromPaks) {
    SetErrSite(2222);
    return ReadSmallFrameSet(r, fileName, Set, First, false, Factor, fromPaks);
}

// Palette is replaced only once all its bytes are there; on failure it keeps what it held. Nothing
// is reported here because the file name is known only to the callers, which do that.
bool ReadPaletteData(BinReader &r, std::unique_ptr<uint8_t[]> &Palette) {
    SetErrSite(2223);
    r.Skip(gfxfmt::PaletteHeaderSize);
    const uint8_t *bytes = r.Take(PaletteSize);
    if (bytes == nullptr)
        return false;
    Palette = std::make_unique<uint8_t[]>(PaletteSize);
    std::copy(bytes, bytes + PaletteSize, Palette.get());
    return true;
}

// --- From the paks and from loose files ---

bool LoadFrameSetPak(const std::string &Name, int32_t Set, int32_t First) {
    SetErrSite(2211);
    const std::string fileName = Name + gfxfmt::ExtTrueColour;
    std::vector<uint8_t> bytes;
    // The entry is looked up in upper case, but the set's name is later made from the spelling the
    // caller gave. When the entry is not found, the set and its slots stay unchanged.
    if (!ReadPakEntry(UpperAscii(fileName), bytes))
        return false;
    BinReader r(bytes);
    return ReadFrameSetFc3(r, fileName, Set, First, false, true);
}

bool LoadFrameSetFile(const std::string &Name, int32_t Set, int32_t First) {
    SetErrSite(2212);
    const std::string fileName = Name + gfxfmt::ExtTrueColour;
    std::vector<uint8_t> bytes;
    ReadLooseFile(fileName, bytes);
    BinReader r(bytes);
    // With the paks in use, frames are held under their pak names whatever file they came from.
    return ReadFrameSetFc3(r, fileName, Set, First, UsePaks != 0, false);
}

// FromPaks exists only for this format; the loaders for the other kinds follow UsePaks alone. With
// UsePaks set and FromPaks 0 the loose file is read and its frames get the "pq" ending.
bool LoadFrameSet(const std::string &Name, int32_t Set, int32_t First, uint8_t FromPaks) {
    SetErrSite(2210);
    if (UsePaks && FromPaks)
        return LoadFrameSetPak(Name, Set, First);
    return LoadFrameSetFile(Name, Set, First);
}

bool LoadFrameSetZPak(const std::string &Name, int32_t Set, int32_t First) {
    SetErrSite(2214);
    const std::string fileName = Name + gfxfmt::ExtPaletted;
    std::vector<uint8_t> bytes;
    if (!ReadPakEntry(UpperAscii(fileName), bytes))
        return false;
    BinReader r(bytes);
    return ReadFrameSetFcZ(r, fileName, Set, First, true);
}

// No renaming is needed as it is for ".fc3", because paletted frames carry no names in the file.
bool LoadFrameSetZFile(const std::string &Name, int32_t Set, int32_t First) {
    SetErrSite(2215);
    const std::string fileName = Name + gfxfmt::ExtPaletted;
    std::vector<uint8_t> bytes;
    ReadLooseFile(fileName, bytes);
    BinReader r(bytes);
    return ReadFrameSetFcZ(r, fileName, Set, First, false);
}

bool LoadFrameSetZ(const std::string &Name, int32_t Set, int32_t First) {
    SetErrSite(2213);
    if (UsePaks)
        return LoadFrameSetZPak(Name, Set, First);
    return LoadFrameSetZFile(Name, Set, First);
}

bool LoadShadowSetPak(const std::string &Name, int32_t Set, int32_t First, float Factor) {
    SetErrSite(2217);
    const std::string fileName = Name + gfxfmt::ExtShadow;
    std::vector<uint8_t> bytes;
    if (!ReadPakEntry(UpperAscii(fileName), bytes))
        return false;
    BinReader r(bytes);
    return ReadShadowSetFcS(r, fileName, Set, First, Factor, true);
}

bool LoadShadowSetFile(const std::string &Name, int32_t Set, int32_t First, float Factor) {
    SetErrSite(2218);
    const std::string fileName = Name + gfxfmt::ExtShadow;
    std::vector<uint8_t> bytes;
    ReadLooseFile(fileName, bytes);
    BinReader r(bytes);
    return ReadShadowSetFcS(r, fileName, Set, First, Factor, false);
}

// Factor only passes through here; it is applied frame by frame as the records are read, so no
// unscaled shadow frame reaches the table.
bool LoadShadowSet(const std::string &Name, int32_t Set, int32_t First, float Factor) {
    SetErrSite(2216);
    if (UsePaks)
        return LoadShadowSetPak(Name, Set, First, Factor);
    return LoadShadowSetFile(Name, Set, First, Factor);
}

bool LoadPalettePak(const std::string &Name, std::unique_ptr<uint8_t[]> &Palette) {
    SetErrSite(2224);
    const std::string fileName = Name + gfxfmt::ExtPalette;
    std::vector<uint8_t> bytes;
    if (!ReadPakEntry(UpperAscii(fileName), bytes))
        return false;
    BinReader r(bytes);
    if (ReadPaletteData(r, Palette))
        return true;
    ReportDamage(fileName, -1, "palette ends early");
    return false;
}

// Differs from the pak route when the file is absent: ReadLooseFile throws, so false here means
// only a palette that is too short.
bool LoadPaletteFile(const std::string &Name, std::unique_ptr<uint8_t[]> &Palette) {
    SetErrSite(2225);
    const std::string fileName = Name + gfxfmt::ExtPalette;
    std::vector<uint8_t> bytes;
    ReadLooseFile(fileName, bytes);
    BinReader r(bytes);
    if (ReadPaletteData(r, Palette))
        return true;
    ReportDamage(fileName, -1, "palette ends early");
    return false;
}

bool LoadPalette(const std::string &Name, std::unique_ptr<uint8_t[]> &Palette) {
    SetErrSite(2219);
    if (UsePaks)
        return LoadPalettePak(Name, Palette);
    return LoadPaletteFile(Name, Palette);
}

// --- Shadow scaling ---

int32_t ShadowScaleMultiplier(float Factor) {
    // The multiplier is the inverse of the factor: 0.5 gives 32 and doubles the shades, 2.0 gives
    // 8 and halves them. A factor of zero, below zero or not a number counts as 20 times, which
    // gives 320.
    const float s = Factor > 0 ? 1.0f / Factor : 20.0f;
    // A tiny positive factor can make the inverse infinite, and converting that to an integer
    // would be undefined, so the limit has to be applied while the value is still a double.
    const double m = 16.0 * static_cast<double>(s);
    // Any multiplier of 256 or more already turns every shade into 15; this also catches infinity.
    if (!(m < 4096.0))
        return 4096;
    // The fraction is dropped: a factor of 0.7 gives 22, and 32 gives 0, which clears every shade.
    return static_cast<int32_t>(m);
}

// The change is made in place and adds up: with factor 0.5 a shade of 3 becomes 6, and a second
// call makes it 12. Each frame must therefore pass through once per load.
void ScaleShadowSet(TFrameRec *Frame, float Factor) {
    SetErrSite(2226);
    // The last test also covers a shadow frame with an empty stream, whose Pixels is null.
    if (Frame == nullptr || !Frame->IsShadow || !Frame->Pixels)
        return;
    const int32_t m = ShadowScaleMultiplier(Factor);
    uint8_t *pixels = Frame->Pixels.get();
    WalkPixelStream(*Frame, [&](const TPixelSpan &span) {
        // The span's offset is applied to the frame's own buffer to get a writable pointer to the
        // same bytes.
        uint8_t *body = pixels + (span.Body - pixels);
        for (int32_t i = 0; i < span.Count; ++i) {
            // Two shades share a byte, the even pixel in the low half and the odd one in the high
            // half. With multiplier 32 the byte 0x53 holds 3 and 5, which become 6 and 10, giving
            // 0xA6.
            uint8_t &b = body[i / 2];
            const int shift = (i % 2) * 4;
            const int32_t v = (b >> shift) & 15;
            // The limit keeps a shade inside its four bits: 9 at multiplier 32 gives 18 and is cut
            // to 15, where it would otherwise spill into the neighbouring pixel.
            const int32_t scaled = std::min<int32_t>(v * m / 16, 15);
            // Only the current half is replaced, so a span with an odd count leaves the unused
            // high half of its last byte as it was.
            b = static_cast<uint8_t>((b & ~(15 << shift)) | (scaled << shift));
        }
    });
}
