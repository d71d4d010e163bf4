/*
 * Converts a player record to and from a binary image of fixed size, in which each field has a
 * fixed byte offset. Fields lists every carried field once and is run with Out to append the bytes
 * or with In to fetch them. Out can only move forward, filling gaps with zeros, so the list must
 * stay in ascending order of offset; In seeks to each offset and ignores the gaps.
 * WritePlayerRecord adds the path count afterwards, and ReadPlayerRecord starts from a default
 * record, so whatever the image does not carry has its default value.
 */
#include "core/player_record_io.h"

#include "core/err_sites.h"

namespace {

// Both directions walk the fields in offset order through one visitor, so the writer and the reader
// cannot disagree on a layout.
struct Out {
    // Appends to the writer. Offsets count from base, the writer's size when the record began, so
    // several records can follow one another in one buffer.
    BinWriter &w;
    size_t base;
    void At(size_t off) {
        const size_t pos = w.Size() - base;
        // Pads only forwards. If an earlier field has already run past off, nothing is moved back
        // and this field lands too late, while the reader would still look for it at off; each
        // field must therefore end at or before the next offset.
        if (pos < off)
            w.Zeros(off - pos);
    }
    void U8(size_t off, const uint8_t &v) { At(off), w.U8(v); }
    void I8(size_t off, const int8_t &v) { At(off), w.U8(static_cast<uint8_t>(v)); }
    void U16(size_t off, const uint16_t &v) { At(off), w.U16(v); }
    void I16(size_t off, const int16_t &v) { At(off), w.I16(v); }
    void U32(size_t off, const uint32_t &v) { At(off), w.U32(v); }
    void I32(size_t off, const int32_t &v) { At(off), w.I32(v); }
    void F32(size_t off, const float &v) { At(off), w.F32(v); }
    void F64(size_t off, const double &v) { At(off), w.F64(v); }
    void Name(size_t off, const std::string &s) { At(off), w.ShortString(s, PlayerNameLength); }
    // An address has no meaning outside the running program, so its slot is written as zero, and
    // the reader fetches and drops it.
    void Pointer(size_t off) { At(off), w.U32(0); }
    void Bytes(size_t off, const uint8_t *p, size_t n) { At(off), w.Bytes(p, n); }
    // Pads the tail after the last field, so every image has the full PlayerRecordSize.
    void End() { At(PlayerRecordSize); }
};

// Reads at absolute positions in the reader. As every field seeks first, bytes in the gaps are
// skipped and never reach the record.
struct In {
    BinReader &r;
    size_t base;
    void At(size_t off) { r.Seek(base + off); }
    void U8(size_t off, uint8_t &v) { At(off), v = r.U8(); }
    void I8(size_t off, int8_t &v) { At(off), v = static_cast<int8_t>(r.U8()); }
    void U16(size_t off, uint16_t &v) { At(off), v = r.U16(); }
    void I16(size_t off, int16_t &v) { At(off), v = r.I16(); }
    void U32(size_t off, uint32_t &v) { At(off), v = r.U32(); }
    void I32(size_t off, int32_t &v) { At(off), v = r.I32(); }
    void F32(size_t off, float &v) { At(off), v = r.F32(); }
    void F64(size_t off, double &v) { At(off), v = r.F64(); }
    void Name(size_t off, std::string &s) { At(off), s = r.ShortString(PlayerNameLength); }
    void Pointer(size_t off) { At(off), r.U32(); }
    void Bytes(size_t off, uint8_t *p, size_t n) { At(off), r.Bytes(p, n); }
    // Leaves the reader just behind the whole image, tail padding included, so a following record
    // can be read from there.
    void End() { At(PlayerRecordSize); }
};

// Rec is deduced as a const record for writing and a plain one for reading, so one list serves
// both. A new field needs an offset in a gap and a place in the list that keeps the order; its
// type must match the width that the gap allows.
template <typename IO, typename Rec> void Fields(IO &io, Rec &p) {
    io.U16(0, p.Index);
    io.U8(2, p.LevelWinner);
    io.U8(3, p.CreateFlagA);
    io.U8(4, p.CreateFlagB);
    // The name has the 33 bytes from 5 to 37, and the next field starts at 38.
    io.Name(5, p.Name);
    io.U8(38, p.IsComputer);
    io.U8(39, p.AiDifficulty);
    io.U16(40, p.AiCycle);
    io.U8(42, p.IsOut);
    io.U8(43, p.IsOutCopy);
    io.I32(44, p.DeathTimer);
    io.I32(48, p.DeathMode);
    io.Pointer(52);
    // Only these five numbers of the cloud are carried; anything else DeathCloud holds has its
    // default value after a read.
    io.I32(56, p.DeathCloud.Count);
    io.I32(60, p.DeathCloud.Capacity);
    io.I32(64, p.DeathCloud.Left);
    io.I32(68, p.DeathCloud.Top);
    io.I32(72, p.DeathCloud.StepAccumulator);
    io.U8(88, p.Dying);
    io.U16(90, p.FlingTime);
    io.U16(92, p.FlingHeight);
    io.F32(96, p.FlingVelocity[0]);
    io.F32(100, p.FlingVelocity[1]);
    io.U16(104, p.LookUpLevel);
    io.U16(106, p.LevelsWon);
    io.U16(108, p.Kills);
    io.U16(110, p.Deaths);
    io.I32(112, p.Score);
    io.F32(116, p.Mana);
    io.F32(120, p.MaxMana);
    io.I16(124, p.ManaFlowDelay);
    io.F32(128, p.ManaFlowAmount);
    io.I16(132, p.ManaFlowGlow);
    io.U8(134, p.ManaFlowActive);
    io.U8(135, p.PoolRefillPrev);
    io.U8(136, p.PoolRefillNow);
    io.U16(138, p.PoolTime);
    io.I16(140, p.BubbleTimer);
    // The bytes from 142 to 543 belong to no field here: they are written as zeros and skipped on
    // reading.
    io.I16(544, p.BubbleCount);
    // Six bytes per flight and a next field at 576 leave room for five flights: 546 + 6 * 5 = 576.
    for (int b = 0; b < BoostFlightCount; ++b) {
        io.I16(546 + 6 * b, p.BoostFlights[b].Timer);
        io.I16(548 + 6 * b, p.BoostFlights[b].X);
        io.I16(550 + 6 * b, p.BoostFlights[b].Y);
    }
    io.U16(576, p.ShieldLevel);
    io.U16(578, p.SwordLevel);
    io.U16(580, p.BootsTime);
    io.U16(582, p.VisionTime);
    io.I16(584, p.VisionPulse);
    io.U16(588, p.LastAttacker);
    io.I16(590, p.LastAttackerTime);
    io.U8(592, p.LastAttackFatal);
    io.I32(596, p.ShoutHandle);
    io.F32(600, p.Strength);
    io.F32(604, p.ZoomFraction);
    io.U8(608, p.ZoomAnimating);
    io.F32(612, p.ZoomFrom);
    io.F32(616, p.ZoomTarget);
    io.U16(620, p.ZoomTime);
    io.U16(622, p.ViewFade);
    io.U8(624, p.HeroClass);
    io.U32(628, p.SpriteSet);
    io.U8(632, p.Palette);
    io.I16(636, p.PointerView[0]);
    io.I16(638, p.PointerView[1]);
    io.I16(640, p.PointerMap[0]);
    io.I16(642, p.PointerMap[1]);
    io.U8(644, p.LeftHeld);
    io.U8(645, p.RightHeld);
    io.U8(646, p.LeftPress);
    io.U8(647, p.RightPress);
    io.U16(648, p.CursorKind);
    io.U8(650, p.UpHeld);
    io.U8(651, p.DownHeld);
    io.U8(652, p.DownPress);
    io.U8(653, p.LeftKeyHeld);
    io.U8(654, p.RightKeyHeld);
    io.U8(655, p.SpecialHeld);
    io.U8(656, p.SpecialPress);
    io.U8(657, p.FightHeld);
    io.U8(658, p.FightPress);
    io.U8(659, p.SwitchHeld);
    io.U8(660, p.SwitchPress);
    // The three arrays touch each other: 662 + 34 = 696, then 702, then 708. One more key binding
    // would occupy 696 and 697, push the slot flags back in a written image and so make the reader
    // take wrong values.
    for (int i = 0; i < 17; ++i)
        io.U16(662 + 2 * i, p.KeyBindings[i]);
    for (int i = 0; i < 6; ++i)
        io.U8(696 + i, p.SlotHeld[i]);
    for (int i = 0; i < 6; ++i)
        io.U8(702 + i, p.SlotPressed[i]);
    io.U8(708, p.ZoomInHeld);
    io.U8(709, p.ZoomOutHeld);
    io.U8(710, p.ZoomDefHeld);
    io.U8(711, p.WheelZoomIn);
    io.U8(712, p.WheelZoomOut);
    io.I32(716, p.MoveDirection);
    io.I32(720, p.MoveSpeed);
    io.I32(724, p.PrevMoveDirection);
    io.I32(728, p.PrevMoveSpeed);
    io.I16(732, p.CtrlMouse[0]);
    io.I16(734, p.CtrlMouse[1]);
    io.U8(736, p.CtrlButtons[0]);
    io.U8(737, p.CtrlButtons[1]);
    for (int i = 0; i < 20; ++i)
        io.U8(738 + i, p.CtrlKeys[i]);
    // These two integers follow the 20 key bytes directly, at an offset that is not a multiple of
    // four, so offsets here cannot be worked out from the usual alignment.
    io.I32(758, p.CtrlDirection);
    io.I32(762, p.CtrlSpeed);
    io.U8(766, p.MouseControl);
    io.U8(767, p.JoystickControl);
    io.U16(768, p.UseTarget);
    io.U8(770, p.UseTargetIsContainer);
    io.U16(772, p.MarkerTarget);
    io.U8(774, p.MarkerTargetKind);
    io.I16(776, p.MarkerPulse);
    io.I16(778, p.SelectedSlot);
    io.I16(780, p.SlotScroll);
    io.U16(782, p.LastMoveDirection);
    io.I16(784, p.SuckerRepeat);
    io.U8(786, p.PointerTarget);
    io.U8(787, p.PointerTargetKind);
    io.U8(788, p.InSwitchArea);
    io.U8(789, p.ClickLock);
    io.U8(790, p.WalkingToUse);
    io.I16(792, p.WalkToUseEnd[0]);
    io.I16(794, p.WalkToUseEnd[1]);
    io.U16(796, p.PendingUseKind);
    io.U16(798, p.PendingUseIndex);
    io.U8(800, p.UsingContainer);
    io.U8(801, p.ContainerOpened);
    io.I16(802, p.ActiveUseIndex);
    io.U16(804, p.ActiveUseKind);
    io.I16(806, p.UseSpot[0]);
    io.I16(808, p.UseSpot[1]);
    io.F32(812, p.FacingAngle);
    io.F32(816, p.FacingVector[0]);
    io.F32(820, p.FacingVector[1]);
    io.I16(824, p.ViewOrigin[0]);
    io.I16(826, p.ViewOrigin[1]);
    io.I16(828, p.ViewSize[0]);
    io.I16(830, p.ViewSize[1]);
    io.U8(832, p.Floor);
    io.I32(836, p.X);
    io.I32(840, p.Y);
    io.I32(844, p.PrevPosition[0]);
    io.I32(848, p.PrevPosition[1]);
    // The doubles are the position that movement works on, and StepPlayer derives X and Y from
    // them by truncation. Both forms are stored, so a read need not recompute either.
    io.F64(856, p.ExactX);
    io.F64(864, p.ExactY);
    io.F64(872, p.PrevExact[0]);
    io.F64(880, p.PrevExact[1]);
    io.I32(888, p.GroundHeight);
    io.I32(892, p.Waypoint[0]);
    io.I32(896, p.Waypoint[1]);
    // The fields named unused are carried as well, so their bytes survive a read followed by a
    // write, unlike the gaps, which come back as zeros.
    io.I32(900, p.Unused900);
    // Ten vectors of eight bytes fill 908 to 987. The index behind them goes along, so that after
    // a read the next step still replaces the right slot.
    for (int i = 0; i < FootstepRingSize; ++i) {
        io.F32(908 + 8 * i, p.Footsteps[i][0]);
        io.F32(912 + 8 * i, p.Footsteps[i][1]);
    }
    io.I32(988, p.FootstepIndex);
    io.I32(992, p.Cell[0]);
    io.I32(996, p.Cell[1]);
    io.I32(1000, p.FacingDir16);
    io.I32(1004, p.PrevFacingDir16);
    io.I32(1008, p.Unused1008);
    io.F64(1024, p.WalkSpeed);
    io.F64(1032, p.MoveBudget);
    io.I32(1040, p.Unused1040);
    io.I32(1044, p.PrevAnimFrame);
    io.I32(1048, p.AnimFrame);
    io.U8(1052, p.Moving);
    io.U8(1053, p.MovedLastStep);
    io.F32(1056, p.WalkedCost);
    io.F32(1060, p.StridePos);
    io.F32(1064, p.WalkAnimRate);
    io.F32(1068, p.StrideLength);
    io.U8(1072, p.Unused1072);
    io.I32(1084, p.IdleTime);
    // The count at 1152 limits the list to 32 slots of two bytes: 1088 + 64 = 1152.
    for (int i = 0; i < InventoryCapacity; ++i)
        io.U16(1088 + 2 * i, p.Inventory[i]);
    io.U16(1152, p.InventoryCount);
    // The image has room for the flags of the first 22 slots only.
    io.Bytes(1154, p.InventoryFlags, 22);
    // Each flight takes 14 bytes, of which 13 are used and the last is padding. The count at 1470
    // leaves room for 21 flights: 1176 + 14 * 21 = 1470.
    for (int i = 0; i < ItemFlightCapacity; ++i) {
        const size_t o = 1176 + 14 * static_cast<size_t>(i);
        io.I16(o, p.ItemFlights[i].FromX);
        io.I16(o + 2, p.ItemFlights[i].FromY);
        io.I16(o + 4, p.ItemFlights[i].ToX);
        io.I16(o + 6, p.ItemFlights[i].ToY);
        io.I16(o + 8, p.ItemFlights[i].Time);
        io.U16(o + 10, p.ItemFlights[i].Item);
        io.U8(o + 12, p.ItemFlights[i].IsPut);
    }
    io.U16(1470, p.ItemFlightCount);
    io.U8(1472, p.KnockBack);
    io.U8(1473, p.HardKnock);
    io.U8(1474, p.ShockKnock);
    io.U8(1475, p.KnockFightAllowed);
    io.I16(1476, p.KnockTime);
    io.I16(1478, p.KnockDuration);
    io.F32(1480, p.KnockAngle[0]);
    io.F32(1484, p.KnockAngle[1]);
    io.F32(1488, p.KnockAngle[2]);
    io.I16(1492, p.KnockDir16);
    io.I16(1494, p.PushedTime);
    io.U16(1496, p.PushedBy);
    io.U8(1498, p.InWater);
    io.U16(1500, p.WaterArea);
    io.I16(1502, p.WaterDepth);
    io.I32(1504, p.SplashTimer);
    io.U8(1508, p.Attacking);
    io.U8(1509, p.AttackFlag);
    io.I32(1512, p.AttackTime);
    io.I32(1516, p.AttackSteps);
    io.U8(1520, p.FightQueued);
    io.F32(1524, p.BiteTint);
    io.I32(1532, p.BiteTint2);
    io.Bytes(1540, p.BiteTintColour, 4);
    io.F64(1544, p.StepSpeed);
    io.F64(1552, p.BaseStepSpeed);
    io.U8(1576, p.TeleportPlaced);
    io.U8(1577, p.Teleporting);
    io.I32(1580, p.TeleportTime);
    for (int i = 0; i < 4; ++i)
        io.I32(1584 + 4 * i, p.TeleportFrom[i]);
    for (int i = 0; i < 4; ++i)
        io.I32(1600 + 4 * i, p.TeleportTo[i]);
    io.F32(1616, p.SavedZoom);
    io.U8(1620, p.ShowDeparture);
    io.I32(1624, p.SinceTeleport);
    io.U8(1628, p.TeleportOwner);
    io.U8(1629, p.MagnetHeld);
    io.U8(1630, p.MagnetOwner);
    io.U16(1632, p.MagnetIndex);
    io.I16(1634, p.TurboTime);
    for (int s = 0; s < 6; ++s)
        io.I8(1636 + s, p.PanelFlashes[s]);
    io.I16(1642, p.CastTime);
    io.I16(1644, p.CastCount);
    io.Pointer(1648);
    io.U8(1652, p.SpecialActive);
    io.U8(1653, p.SpecialActiveCopy);
    io.U8(1654, p.LightningActive);
    io.I32(1656, p.LightningDelay);
    io.U16(1660, p.LightningFlicker);
    io.U8(1662, p.LightningLightOn);
    // Each bolt takes 40 bytes: seven integers, a gap of four and two pointer slots. The four
    // bolts end at 1664 + 160 = 1824, where the next field begins.
    for (int b = 0; b < 4; ++b) {
        const size_t o = 1664 + 40 * static_cast<size_t>(b);
        io.I32(o, p.LightningBolts[b].Count);
        io.I32(o + 4, p.LightningBolts[b].StartX);
        io.I32(o + 8, p.LightningBolts[b].StartY);
        io.I32(o + 12, p.LightningBolts[b].EndX);
        io.I32(o + 16, p.LightningBolts[b].EndY);
        io.I32(o + 20, p.LightningBolts[b].OffsetX);
        io.I32(o + 24, p.LightningBolts[b].OffsetY);
        io.Pointer(o + 32);
        io.Pointer(o + 36);
    }
    io.F32(1824, p.LightningAim);
    io.Bytes(1840, p.LightningColour, 3);
    io.I32(1844, p.Lightning1844);
    io.I32(1852, p.Lightning1852);
    io.I32(1872, p.LightningSource[0]);
    io.I32(1876, p.LightningSource[1]);
    io.I32(1880, p.LightningHeight);
    io.F32(1912, p.Lightning1912);
    io.I32(1916, p.LightningTime);
    io.U8(1920, p.RunningOn);
    io.U8(1921, p.SpecialPowerOn);
    io.U8(1922, p.SpecialPowerOnCopy);
    io.I16(1924, p.ThrowTime);
    io.I32(1928, p.ThrowTarget[0]);
    io.I32(1932, p.ThrowTarget[1]);
    io.F32(1936, p.ThrowRange);
    io.I16(1940, p.ThrowRecharge);
    io.I32(1944, p.RingTime);
    io.U8(1948, p.TracksOn);
    io.U8(1949, p.TracksOnCopy);
    io.I16(1950, p.TracksAlpha);
    // The four bytes behind this slot are left to the padding; WritePlayerRecord puts the path
    // count into the first two of them.
    io.Pointer(1952);
    io.F32(1960, p.PathLength);
    io.I16(1964, p.PathEntry);
    for (int i = 0; i < 3; ++i)
        io.U16(1966 + 2 * i, p.PathGoal[i]);
    // The handles must end at 1992, where the computer player's state begins, so there is room for
    // five.
    for (int i = 0; i < VoiceHandleCount; ++i)
        io.I32(1972 + 4 * i, p.VoiceHandles[i]);
    auto &ai = p.AiState;
    io.U8(1992, ai.Byte1992);
    io.U8(1993, ai.Byte1993);
    io.U8(1994, ai.HurtByWorld);
    io.U8(1995, ai.HitByPlayer);
    io.I16(1996, ai.Attacker);
    io.U8(1998, ai.MoveBlocked);
    io.U8(1999, ai.BlockedByPlayer);
    io.I16(2000, ai.Blocker);
    io.U8(2002, ai.Byte2002);
    io.U8(2003, ai.StepRefused);
    // Taking the type from the member makes these pointers to const when writing and plain
    // pointers when reading, so the same lines compile for both. The two goals of 14 bytes end at
    // 2032, where the timers start.
    decltype(&ai.AiGoal) goals[2] = {&ai.AiGoal, &ai.AiSavedGoal};
    for (int g = 0; g < 2; ++g) {
        const size_t at = 2004 + 14 * static_cast<size_t>(g);
        io.I16(at, goals[g]->Mode);
        io.I16(at + 2, goals[g]->Target);
        io.I16(at + 4, goals[g]->Sub);
        io.I16(at + 6, goals[g]->Aux);
        io.I16(at + 8, goals[g]->X);
        io.I16(at + 10, goals[g]->Y);
        io.I16(at + 12, goals[g]->Floor);
    }
    // The order in this array is the order in the image, so it must not be rearranged. Ten timers
    // of two bytes end at 2052, the offset of the next field.
    decltype(&ai.ManaTimer) timers[10] = {
        &ai.ManaTimer,    &ai.HideTimer,   &ai.PickupTimer,       &ai.RecoverTimer,    &ai.ExitTimer,
        &ai.KeyDoorTimer, &ai.SearchTimer, &ai.SafetySwitchTimer, &ai.TrapSwitchTimer, &ai.CarrierTimer};
    for (int t = 0; t < 10; ++t)
        io.I16(2032 + 2 * static_cast<size_t>(t), *timers[t]);
    io.U16(2052, ai.FireTrapPlanTimer);
    io.I16(2054, ai.FireTrapsLeft);
    io.I16(2056, ai.FireTrapInterval);
    io.I16(2058, ai.TrickTimer);
    io.I16(2060, ai.SuckerTimer);
    io.U8(2062, ai.SuckerMood);
    io.U8(2063, ai.WaypointFloor);
    io.I16(2064, ai.SuckersLeft);
    io.I16(2066, ai.BombCooldown);
    io.I16(2068, ai.MagicianTimer);
    io.I16(2070, ai.FogTimer);
    io.I16(2072, ai.FootstepsTimer);
    io.I16(2074, ai.AiUseCounter);
    io.I16(2076, ai.StuckTimer);
    io.I16(2078, ai.ChaseCounter);
    io.U16(2080, ai.PathCount);
    // The image keeps the suspects as two separate byte arrays, one here and one from 2104, while
    // the record keeps both values together per suspect. Both loops must therefore use the same
    // index order.
    for (int j = 0; j < 7; ++j)
        io.U8(2082 + static_cast<size_t>(j), ai.AiSuspects[j].Suspect);
    io.Pointer(2092);
    io.Pointer(2100);
    for (int j = 0; j < 7; ++j)
        io.I8(2104 + static_cast<size_t>(j), ai.AiSuspects[j].Persistence);
    io.U16(2114, ai.GolemTarget);
    // Back to fields of the player itself: the list follows the offsets, not the grouping of the
    // record's members.
    io.I16(2116, p.RingRecharge);
    io.U16(2118, p.AiWord2118);
    io.U8(2120, p.FromServer);
    io.U8(2121, p.RemoteControlled);
    io.End();
}

} // namespace

void WritePlayerRecord(BinWriter &w, const TPlayerRec &p) {
    SetErrSite(1586);
    // The base must be taken before anything is appended, because the padding and the bytes
    // patched below are both counted from it.
    Out out{w, w.Size()};
    Fields(out, p);
    // The path length lives beside its pointer slot; only the count is meaningful in an image.
    w.Buffer()[out.base + 1956] = static_cast<uint8_t>(p.WalkPath.size());
    // High byte of a 16-bit count, low byte first: 300 entries are stored as 44 and 1. Patching is
    // possible only after Fields has written the zeros there. The reader does not take the count
    // back, so WalkPath keeps its default after a read.
    w.Buffer()[out.base + 1957] = static_cast<uint8_t>(p.WalkPath.size() >> 8);
}

bool ReadPlayerRecord(BinReader &r, TPlayerRec &p) {
    SetErrSite(1587);
    // Cleared first, so values the image lacks, such as the path and the inventory flags past the
    // 22nd slot, do not linger from the record's earlier use.
    p = TPlayerRec{};
    // Checked before the first seek, so a short input marks the reader as failed and leaves a
    // default record instead of a partly filled one.
    if (r.Remaining() < static_cast<size_t>(PlayerRecordSize)) {
        r.Fail();
        return false;
    }
    In in{r, r.Pos()};
    Fields(in, p);
    // A failure during the fields also resets the record, so a caller that gets false finds only
    // default values in it.
    if (!r.Ok()) {
        p = TPlayerRec{};
        return false;
    }
    return true;
}
