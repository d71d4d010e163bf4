/*
 * Puts the program's globals back to the values they held at the first reset. MakeFreshState names
 * them one after another to a TFreshState, which keeps for each a way back; FreshState builds that
 * list once, so the first ResetGameState has to run before anything has changed the globals. A
 * reset then lets the owners release what they hold and writes the kept values over the globals,
 * in that order. ReleaseLoadedGraphics is a separate step for the loaded drawing data, with a
 * small TFreshState of its own for the font's two tables.
 */
#include "core/game_reset.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/command_line.h"
#include "core/debug_form.h"
#include "core/err_sites.h"
#include "core/fights.h"
#include "core/font_map.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/main_form.h"
#include "core/main_loop.h"
#include "core/map_catalogue.h"
#include "core/play_aid.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/sysinfo.h"
#include "core/tutorial.h"
#include "core/window_layout.h"
#include "creatures/ai_driver.h"
#include "creatures/beast_net.h"
#include "creatures/beasts.h"
#include "creatures/spawners.h"
#include "creatures/walk_data.h"
#include "creatures/walk_graph.h"
#include "creatures/walk_paths.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/map_prepare.h"
#include "data/saves.h"
#include "data/screenshots.h"
#include "data/texture_atlas.h"
#include "data/texture_list.h"
#include "frontend/current_save.h"
#include "frontend/end_level_effect.h"
#include "frontend/gamma_ramp.h"
#include "frontend/hero_screens.h"
#include "frontend/key_binding.h"
#include "frontend/lobby.h"
#include "frontend/logos.h"
#include "frontend/map_browser.h"
#include "frontend/menu.h"
#include "frontend/menu_helpers.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_scene.h"
#include "frontend/menu_screens.h"
#include "frontend/menu_widgets.h"
#include "frontend/message_log.h"
#include "frontend/network_screens.h"
#include "frontend/options_screen.h"
#include "frontend/play_list.h"
#include "frontend/results_frame.h"
#include "frontend/tooltip.h"
#include "frontend/transitions.h"
#include "media/ambience.h"
#include "media/music.h"
#include "media/replay.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "media/video.h"
#include "net/chat.h"
#include "net/client_frame.h"
#include "net/connected_clients.h"
#include "net/event_queues.h"
#include "net/lobby_messages.h"
#include "net/message_envelope.h"
#include "net/network.h"
#include "net/peer_deadlines.h"
#include "net/ping_thread.h"
#include "net/server_frame.h"
#include "net/web_game_list.h"
#include "platform/window.h"
#include "render/draw_game.h"
#include "render/draw_record.h"
#include "render/font_text.h"
#include "render/gl_context.h"
#include "render/kept_picture.h"
#include "render/light_lists.h"
#include "render/light_queries.h"
#include "render/lights.h"
#include "render/panel.h"
#include "world/draw_list.h"
#include "world/emitters.h"
#include "world/flying_objects.h"
#include "world/fog_layers.h"
#include "world/keys_containers.h"
#include "world/level_effects.h"
#include "world/light_cycle.h"
#include "world/map_objects.h"
#include "world/pickups.h"
#include "world/ramps.h"
#include "world/rivers.h"
#include "world/secret_mode.h"
#include "world/terrain_drawing.h"
#include "world/traps.h"
#include "world/water.h"
#include "world/world_tables.h"
#include "world/world_tint.h"

namespace {

// How each global comes back. Its value is taken once, at the first reset, before anything has run
// (every global is initialized by then, whatever the order of their definitions' files), and put back
// at every reset: a plain one (numbers, flags, pointers, records of them, and tables of those) byte for
// byte, any other that can be copied by copying (a table sized by its definition keeps that size). A
// table of such values or one that cannot be copied is made anew as its type makes it; the few of
// those whose definitions give them a value of their own are set in ResetGameState.
// A table's own copy traits do not look at its elements: these do.
template <class T>
struct Copyable : std::bool_constant<std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>> {};
// A std::vector of std::unique_ptr reports itself as copyable, and the error comes only when the
// copy is compiled. Asking the element type sends such a table to Remake instead.
template <class T, class A> struct Copyable<std::vector<T, A>> : Copyable<T> {};
// A std::array passes on what its elements report, so an array of vectors would repeat the
// vector's misleading answer. The recursion goes down to the innermost element.
template <class T, size_t N> struct Copyable<std::array<T, N>> : Copyable<T> {};

// Holds addresses of the globals, not the globals themselves: they must outlive it and stay where
// they are. Values live in two lists, raw bytes for plain types and closures for the rest.
class TFreshState {
public:
    // The way back is chosen by type at compile time. FrameTicks, an int32_t, is kept as four
    // bytes; DataPath, a std::string, as a copy; a table of std::unique_ptr keeps no value and is
    // made anew. Returning the object itself lets the calls be chained.
    template <class T> TFreshState &operator()(T &v) {
        if constexpr (std::is_trivially_copyable_v<T>) {
            // A plain table arrives as a whole: for CharWidths T is uint8_t[256], so 256 bytes are
            // kept. Of a pointer only the address is kept, not what it points to.
            const auto *bytes = reinterpret_cast<const uint8_t *>(&v);
            kept_.push_back({&v, std::vector<uint8_t>(bytes, bytes + sizeof(T))});
        } else if constexpr (Copyable<T>::value) {
            // The closure refers to the global but owns its copy of the value, so later changes to
            // the global do not reach it. Assigning copies once more, which leaves the kept value
            // whole for the next reset.
            remade_.push_back([&v, fresh = v] { v = fresh; });
        } else {
            remade_.push_back([&v] { Remake(v); });
        }
        return *this;
    }
    // Can run any number of times, since it changes neither list. Copying bytes runs no
    // destructor, which is why types that own memory must go through the closures, where
    // assignment frees the old contents.
    void Restore() const {
        for (const TKept &k : kept_)
            std::memcpy(k.At, k.Bytes.data(), k.Bytes.size());
        for (const std::function<void()> &remake : remade_)
            remake();
    }

private:
    // A built-in array cannot be assigned, so this goes down to its elements, through tables of
    // tables as well. A std::string element ends up empty, and a std::unique_ptr frees its object
    // and becomes null.
    template <class T> static void Remake(T &v) {
        if constexpr (std::is_array_v<T>) {
            for (auto &e : v)
                Remake(e);
        } else {
            v = T{};
        }
    }
    // The type is forgotten here, so the length of Bytes is what tells Restore how much to write.
    struct TKept {
        void *At;
        std::vector<uint8_t> Bytes;
    };
    std::vector<TKept> kept_;
    std::vector<std::function<void()>> remade_;
};

// By owner module.
TFreshState MakeFreshState() {
    // A global left out of this list silently keeps its value across resets, so a new one has to
    // be added by hand. The order of entries does not matter, as each writes back its own
    // variable. The strings that ResetGameState sets from literals are not listed here.
    TFreshState s;
    // core
    s(CommandLine)(Form2)(LastErrSite)(ErrSiteRing)(ErrSitePos)(ErrorMapWritten)(ReportedErrorCount);
    s(ErrorMapFailure);
    s(FrameEvents)(FrameEventCount);
    // Plain zeroing would not do for the flags and numbers that follow: StartupPending, InMenu and
    // TutorialMode begin at 1 and GameVersion at 200.
    s(StartupPending)(StartupAborted)(InputEnabled)(QuitRequested)(VideoPlaying)(LogosRunning);
    s(TransitionActive)(BhEffectRunning)(InMenu)(MenuState)(MenuNeedsInit)(InGameMenu)(ChatInput);
    s(TutorialMode)(StartGameRequest)(NetGame)(IsServer)(SplitScreen)(LockstepMode)(LevelOver)(Paused);
    s(PauseRequested)(ResumeRequested)(OneStepNext)(FrameTicks)(GameTime)(GameVersion)(PlayIntroVideo);
    s(SoundEnabled)(ExeName)(DataPath)(PakPath)(MusicPakName)(UserPath)(UserDataPath);
    s(KeyRawDown)(KeyDownTable)(KeyPrevDown)(KeyEventCount)(StepKeyCount)(KeyUpQueue)(KeyUpCount);
    s(StepKeyUpQueue)(StepKeyUpCount)(
        LastKey)(LastKeyText)(ShiftState)(KeyEventFlag)(ChatSpeaker)(NumLockState);
    s(MouseState)(ChatText)(TypedKeyQueue)(TypedKeyFirst)(TypedKeyCount)(TypedKeysLost);
    s(Panel1)(VideoPanel)(Panel2)(Image2)(Image3)(Image4)(Subtitle_Timer);
    s(PerfFrequency)(ClockNowMs)(ClockPrevMs)(ClockRemainder)(StepsSinceFrame)(FpsRing)(FpsRingPos)(FpsSum);
    s(FpsSamples)(FPSValue)(StepAccumulator)(BlinkTicks)(CursorBlink)(ReadPerfCounter)(TickCount);
    s(ExitAfterTicks)(ScriptedInput);
    s(WorldTable)(ComputerHeroAid);
    s(Zoom)(ViewX)(
        ViewY)(ViewWidth)(ViewHeight)(ClipWidth)(ClipHeight)(FadeLevel)(AlphaTable)(AlphaTableLevel);
    s(PlayerCount)(LocalPlayer1)(LocalPlayer2)(RandSeed);
    s(GameConfig)(Subtitles)(MusicVolume)(MusicStyle)(GammaCorrection)(P1Name)(P2Name)(P1Type)(P1Pal)(P2Type);
    s(P2Pal)(IniLoaded)(SettingsReadTold)(SettingsWriteTold);
    s(ShutdownDone)(SaverWasActive)(ComputerName)(LocalIP)(LoadingPanelVisible)(MainFormClosed)(KeepWindowed);
    s(ShutdownTrace)(ReadHostName);
    s(StopwatchStart)(StopwatchStop)(StopwatchElapsed)(ReadStopwatchCounter);
    s(TutorialStep)(TutorialWaiting)(TutorialEnterPressed)(SpecialPracticeTime)(TurboUsed)(ItemUseCount);
    s(TutorialKillCount)(DoorsRelocked)(TutorialMarkers)(TutorialMarkerCount);
    s(ScreenWidth)(ScreenHeight)(GameViewWidth)(GameViewHeight)(SplitViewWidth)(SplitViewHeight);
    s(ViewPortWidth)(ViewPortHeight)(ViewRect)(TerrainRect1)(TerrainRect2)(TerrainRect3)(TerrainRect4);
    s(TerrainRect5)(TerrainRect6)(TerrainRect7)(MenuPanelRect);
    // creatures
    s(AiTauntCooldown)(AiDecideTiming)(AiThinkTiming)(PrevBeasts)(PrevBeastCount);
    // A table and its count are listed together, here and below. Restoring just one of them could
    // leave a count that reaches past the entries in use.
    s(Beasts)(BeastCount)(NextBeastId)(BeastCorpses)(BeastCorpseCount)(BiteWatcher)(BeastSpawners);
    s(WalkPolygons)(WalkPoints);
    s(CornerPoints)(CornerPointCount)(CornerTriangles)(CornerTriangleCount)(GrownCorners)(GrownPoints);
    s(GrownPointCount)(RockCorners)(RockCornerCount)(WalkLineList)(WalkLineListCount)(NWTriangles);
    s(PathQueueA)(PathQueueB)(PathQueueACount)(PathQueueBCount)(WalkSeenCacheOn)(WalkGoalBoundOn)(WalkWork);
    s(WalkReachOrderOn);
    // data
    s(WorldNumber)(CurrentMapFile)(MapLayerCount)(MapWidth)(MapHeight)(MapMaxX)(MapMaxY)(MapHasHeights);
    s(MapHasCellLists)(FloorStaticLightCounts)(StartPoints)(StartPointCount)(Containers)(ContainerCount);
    s(Switches)(SwitchCount)(MapItems)(MapItemCount)(ForestGates)(ForestGateCount)(BeastPoints);
    s(BeastPointCount)(PickupSpawns)(PickupSpawnCount)(WaterAreaCount)(BeastSpawnerCount)(RiverCount);
    s(WalkPolygonCount)(EmitterCount)(WalkPointCount)(ManaPickupQuota)(ShieldPickupQuota)(SwordPickupQuota);
    s(BootsPickupQuota)(VisionPickupQuota);
    s(MapChunkBuffer)(MapChunkPos)(MapLoadFailure)(MapUsedRect)(PrepareMapLog);
    s(SaveGames)(SaveGameCount)(SaveGameIndex)(SeeThroughMask)(MaskFrameWidth)(MaskFrameHeight);
    s(SaveWriteFailure)(ScreenshotFailureTold);
    s(UnreadableSavesTold);
    // frontend
    s(CreditsTime)(CurrentSave)(BhTime)(BhEffect)(BhSpin)(BhTwist)(GammaRamp)(GammaRampSaved)(SavedGammaRamp);
    s(CurrentSaveNotKept)(HeroSaveFailureTold);
    s(PlayTutorialChoice)(ReplaceConfirmed)(KeyBindingWait);
    s(LobbySlots)(LobbySlotCount)(LobbyEditPlayer1)(LobbyOption)(ComputerPlayers)(ComputerPlayerCount);
    s(OwnLobbySlot)(LobbySpeakers);
    s(LogoTime)(LogoClock)(LogoSpeed)(LogosSoundHandle)(LogoGrid);
    s(BrowserWorld)(BrowserScroll)(FileListTop);
    s(LevelFileName)(FirstGameStart)(ColorDepthRequest)(RestoreMenuResolution)(LevelInPlay)(MapInPlay);
    s(KeyBindingSet)(OptionsPlayerOne)(MenuClickPitch)(LobbyScreenActive)(ResultsScreenActive);
    s(MenuGlow)(HeroInfoToggle)(HeroPanelState1)(HeroPanelState2)(TextFocus)(ResultsScrollDragging);
    s(ResultsScrollGrab)(MenuAnimValue)(MenuAnimTarget);
    s(MessageLog)(MessageCount)(MessageLogTop)(MessageLinesAppended);
    s(JoinStage)(JoinAddressText)(BookNameText)(EditingAddress)(EditingBookName)(JoinedFromInternetList);
    s(InternetHost)(HostMaxPlayers)(MaxPing)(IPBookTop);
    s(SoundVolumeDrag)(MusicVolumeDrag)(GammaDrag);
    s(PlayList)(OwnPlayList)(OwnPlayListKept)(PlayListWriteFailure)(PlayListFailureTold)(PlayListCutTold);
    s(RandomWorlds)(RandomMapsCount)(RandomTotalGames)(ResultsScrollSpeed);
    s(TooltipLine1)(TooltipLine2);
    s(TransitionFromTexture)(TransitionToTexture)(TransitionProgress)(TransitionStyle)(TransitionDirection);
    s(PlayOutroAfterTransition)(CaptureReadBuffer);
    // media
    s(GateLoopSound)(RiverLoopSound)(TreesLoopSound)(HeartbeatSound1)(HeartbeatSound2);
    s(MusicHandle)(MusicTrackIndex)(NonThemeTrack);
    s(RecordFileName)(RecordHeader)(RecordingActive);
    s(SoundVolume)(ActiveSounds)(ActiveSoundCount);
    s(CurrentVideo)(ShownSubtitleSet);
    // net
    s(OutgoingChatText)(OutgoingPhrase)(OutgoingChatPlayer)(MessageLines)(MessageLineCount)(PhraseVariant);
    s(ChatLinesAdded);
    s(PlayerLeftIndex)(PlayerLeftTimer);
    s(LastFrameSequence)(FrameSizeRing)(FrameSizeRingIndex)(MaxFrameSize)(LastPanelSerials);
    s(StraySequence)(StrayRun)(RelayClock)(PlayerListSeen)(LobbyMessagesInLevel)(NetStartFailure);
    s(NetClients)(NetClientCount)(JoinQueue)(JoinQueueCount)(QuitQueue)(QuitQueueCount);
    s(EventSerials)(LobbySettings)(MsgBuffer)(MsgLength)(JoinByAddressPending);
    s(FrameSizeMin)(FrameSizeMax)(NetStats)(NetTraffic);
    s(InternetClient)(NetHoldState)(NetBackToMain)(ServerFrameReady)(ClientFrameFlag)(ClientStepCount);
    s(WaitingForPlayers)(ServerLevelFlag)(LockstepReady)(ConnectionLost)(NetReceiving)(NetQueueBusy);
    s(ClientReady)(EventRepeatCount)(ClientInbox)(ClientInboxCount)(FrameSizeSum)(FrameSizeCount);
    s(FrameSizeAvg)(SendFPS)(ReceiveFPS)(NetFrameSize)(AvgFrameSize)(MaxDroppedFrames)(MaxInboxFrames);
    s(ServerQuitNotice)(PingMethodChoice)(PingEchoTarget)(PingEchoTimeoutMs)(PingEchoStandIn)(FramesBuilt);
    s(GameIP)(LoadWaitRunning)(LoadWaitStart)(HostWaitState)(HostWaitStart);
    // render
    s(CursorKind)(DrawRecord)(DrawWithoutContext)(GlyphTriangles)(BoundTexture)(TriangleCount);
    s(QuadLightColors)(QuadLightCount)(LightLists)(LightCounts)(CurLights)(CurLightCount)(StaticLights);
    s(StaticLightCount)(AmbientLight)(EndMessageDone);
    // world
    s(DrawList)(DrawNodeCount)(DrawNodeRoutines)(Emitters)(FlyingObjectSerial)(KeyGlowClock);
    s(Earthquake)(Lightning)(QuakeSound)(LightCycleTime)(LightCycleLevel);
    s(FireTrapCount)(MagnetCount)(TeleportCount)(ItemBagCount)(ManaSuckerFlightCount)(ManaSuckerShotCount);
    s(AnimClocks)(AnimClockCount)(Pickups)(PickupCount)(PickupRespawnTimer)(Ramps)(RampCount)(Rivers);
    s(SecretSetLoaded)(SecretClock)(SecretFlashTop)(SecretFlashBottom)(TerrainCalls)(Traps)(TrapCount);
    s(WaterAreas)(ExitGate)(CurrentFloor)(SwaySprites)(SwaySpriteCount)(Doors)(DoorCount)(FloorZones);
    s(ZoneCount)(PointsOfInterest)(PointOfInterestCount)(WorldTint)(FogLayerWorld2)(FogLayerWorld3);
    // The entries point at the globals and not into s, so the object can be returned by value.
    return s;
}

// The local static is built on the first call alone, so that call decides what counts as fresh.
// Later calls return the same values, whatever the globals hold by then.
const TFreshState &FreshState() {
    static const TFreshState fresh = MakeFreshState();
    return fresh;
}

// The tables the font's load fills in, as they are before it.
const TFreshState &FreshGlyphMap() {
    // Kept apart from FreshState because a plain reset leaves the font loaded and its tables
    // filled. The first call has to come before BuildFontMap, or the filled tables would be taken
    // for the fresh ones.
    static const TFreshState fresh = [] {
        TFreshState s;
        s(CharGlyph)(CharWidths);
        return s;
    }();
    return fresh;
}

} // namespace

// The order is snapshot, release, restore. Restoring before the release would overwrite the
// pointers and counts by which the owners find what to free, so memory could leak and sounds play
// on.
void ResetGameState() {
    const TFreshState &fresh = FreshState(); // the first call keeps the state as it is now, still fresh
    // What owns memory or sounds is released by its owner first: the map with its floors and players,
    // the objects on it, the beasts (and their looping voices), the network session.
    ClearBeasts();
    ClearMapObjects();
    FreeFlyingObjects();
    ClearDrawList();
    FreeMap();
    UnloadMenuScene();
    ResetWebList();
    FreeNetwork();
    ClearActiveSounds();
    ClearSoundFileReports(); // a fresh process has said nothing of its sound files yet
    fresh.Restore();
    ResetTickCalls(); // set by the main loop's own initialization, not by its definition
    // The strings whose definitions give them a value.
    const std::pair<std::string *, const char *> initialTexts[] = {
        {&DefaultDataPath, "\\usr\\share\\games\\duskvorth\\data\\"},
        {&HostGameName, "My Game"},
        {&GameIniPath, "game.ini"},
        {&JoinPortText, "2350"},
        {&MaxPlayersText, "7"},
        {&MaxPingText, "400"},
        {&MapListName, "Last played"},
        {&PlayListSaveName, "Game 1"},
    };
    // Each pair holds a pointer, so the assignment reaches the global itself. The literals repeat
    // the definitions, as with DefaultDataPath and HostGameName in core/game_state.cpp: a default
    // changed there has to be changed in this table too.
    for (const auto &[text, value] : initialTexts)
        *text = value;
}

// ResetGameState does not call this, so a caller who wants a process with nothing loaded calls
// both. Afterwards the graphics have to be loaded again before anything is drawn from them.
void ReleaseLoadedGraphics() {
    const TFreshState &glyphs = FreshGlyphMap(); // the first call keeps the tables as they are now
    // Deleting GL textures needs a current context. Without one the list is only emptied, its
    // names and count together so that they still agree.
    if (GlContextExists()) {
        TextureList.DeleteAllTextures();
    } else {
        TextureList.Names.clear();
        TextureList.Count = 0;
    }
    ForgetShownFrame();
    // Raised rather than set back, so a number noted before this call no longer matches.
    ++KeptPictureGeneration;
    // The remembered texture is gone, and GL may give its name to a new one. A stale value could
    // then make the new texture pass for already bound.
    BoundTexture = -1;
    // Resetting a slot frees its frame but leaves the slot in place, so the table keeps its size.
    // A plain pointer to one of these frames taken earlier is dangling from here on.
    for (int set = 0; set < GraphicsSetCount; ++set) {
        GraphicsSets[set] = TGraphicsSet{};
        for (std::unique_ptr<TFrameRec> &slot : FrameTable[set])
            slot.reset();
    }
    Palettes.clear();
    PaletteCount = 0;
    for (std::unique_ptr<uint8_t[]> &palette : HeroPalettes)
        palette.reset();
    ClearMenuTextureCache();
    // Undoes what BuildFontMap wrote, so the glyph numbers do not refer to frames freed above.
    glyphs.Restore();
}
