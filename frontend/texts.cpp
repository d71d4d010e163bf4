/*
 * Holds the game's fixed English wording in tables looked up by number, and builds name tags,
 * death notices and taunts from them. Position is the only key, so an entry inserted in the middle
 * shifts the meaning of those after it. The tables count differently: hero tables have a filler at
 * 0 and the classes from 1, taunts fold hero and phrase into one index, and death texts go by kind
 * and then world. NameTag joins a name with its hero, and KillNoticeText sets the wording between
 * two such tags. The functions only read the tables and hand back strings of their own.
 */
#include "frontend/texts.h"

// Entries 10 and 130 to 136 are not used.
const std::string MenuTexts[MenuTextCount] = {
    /* 0 */ "Last played",
    /* 1 */ "Game 1",
    /* 2 */ "Joy Button",
    /* 3 */ "Mouse Button",
    /* 4 */ "Wheel Down",
    /* 5 */ "Wheel Up",
    /* 6 */ "Your IP address is",
    /* 7 */ "Strength: ",
    /* 8 */ "Speed: ",
    /* 9 */ "Special: ",
    /* 10 */ "",
    /* 11 */ "Map Browser",
    /* 12 */ "I'm Ready!",
    /* 13 */ "Options",
    /* 14 */ "Quit To Menu",
    /* 15 */ "LEFT BUTTON - Randomly Change Name",
    /* 16 */ "RIGHT BUTTON - Remove This Player",
    /* 17 */ "LEFT BUTTON, RIGHT BUTTON",
    /* 18 */ " - Change Hero Character",
    /* 19 */ "Add Computer Player",
    /* 20 */ "AI Difficulty:",
    /* 21 */ "Easy",
    /* 22 */ "Medium",
    /* 23 */ "Hard",
    /* 24 */ "Map Type: ",
    /* 25 */ "Selected Maps:",
    /* 26 */ "Random Select:",
    /* 27 */ "Maps Count:",
    /* 28 */ "Total Games:",
    /* 29 */ "Randomize Now!",
    /* 30 */ "Clear List",
    /* 31 */ "Save List...",
    /* 32 */ "Load List...",
    /* 33 */ "All connected players",
    /* 34 */ "must have this map to play it!",
    /* 35 */ "Select",
    /* 36 */ "Maps",
    /* 37 */ "To",
    /* 38 */ "Play!",
    /* 39 */ "Save Play List",
    /* 40 */ "LEFT BUTTON - Choose",
    /* 41 */ "RIGHT BUTTON - Delete",
    /* 42 */ "(Overwrite?!)",
    /* 43 */ "Save Play List As:",
    /* 44 */ "Load Play List",
    /* 45 */ "Current Color Mode Is 16-bit",
    /* 46 */ "Current Color Mode Is 32-bit",
    /* 47 */ "Master Volume",
    /* 48 */ "Music Volume",
    /* 49 */ "OFF",
    /* 50 */ "Music Style:",
    /* 51 */ "Scenic Music",
    /* 52 */ "Rock Music",
    /* 53 */ "Both",
    /* 54 */ "Controller Device:",
    /* 55 */ "Mouse With Keyboard",
    /* 56 */ "Joystick With Keyboard",
    /* 57 */ "Joypad",
    /* 58 */ "Keyboard Only",
    /* 59 */ "Fight:",
    /* 60 */ "Special:",
    /* 61 */ "Turbo:",
    /* 62 */ "Bomb:",
    /* 63 */ "FireTrap:",
    /* 64 */ "ManaSucker:",
    /* 65 */ "Magnet:",
    /* 66 */ "Teleport:",
    /* 67 */ "Open Door:",
    /* 68 */ "Show Chests:",
    /* 69 */ "Zoom In:",
    /* 70 */ "Zoom Out:",
    /* 71 */ "Zoom Default:",
    /* 72 */ "Chat:",
    /* 73 */ "Pause:",
    /* 74 */ "Screenshot:",
    /* 75 */ "Up:",
    /* 76 */ "Down:",
    /* 77 */ "Left:",
    /* 78 */ "Right:",
    /* 79 */ "Gamma Correction:",
    /* 80 */ "Set Default Gamma",
    /* 81 */ "Player Name:",
    /* 82 */ "Wins",
    /* 83 */ "Kills",
    /* 84 */ "Score",
    /* 85 */ "Game History",
    /* 86 */ "Level Winner: ",
    /* 87 */ "Total Winner: ",
    /* 88 */ "Most Dead Man: ",
    /* 89 */ "Next Map: ",
    /* 90 */ "No Next Map.",
    /* 91 */ "The Last Map Is Remaining!",
    /* 92 */ "Maps Remaining: ",
    /* 93 */ "P L A Y  N E X T  M A P",
    /* 94 */ "________________________",
    /* 95 */ "S E R V E R  Q U I T !",
    /* 96 */ "Ready To Play Next Map",
    /* 97 */ "Quit Game & Jump To Main Menu",
    /* 98 */ "Winner",
    /* 99 */ "Death",
    /* 100 */ "You Have No Points To Level Up.",
    /* 101 */ "You Have 1 Point To Level Up:",
    /* 102 */ "You Have ",
    /* 103 */ " Points To Level Up:",
    /* 104 */ "Add Point To Strength",
    /* 105 */ "Add Point To Speed",
    /* 106 */ "DIFFICULTY:",
    /* 107 */ "This Character Already Exists.",
    /* 108 */ "Do You Wish To Replace It?",
    /* 109 */ "(Easy Difficulty)",
    /* 110 */ "(Medium Difficulty)",
    /* 111 */ "(Hard Difficulty)",
    /* 112 */ "L E V E L S",
    /* 113 */ "____________",
    /* 114 */ "(No Saved Games)",
    /* 115 */ "Do You Really Wish",
    /* 116 */ "To Remove This Character?",
    /* 117 */ "Enter Game Name:",
    /* 118 */ "Searching For Games...",
    /* 119 */ "LAN autodetection",
    /* 120 */ "IP address enter",
    /* 121 */ "Choose IP address from my book",
    /* 122 */ "Enter server computer IP address:",
    /* 123 */ "Enter port:",
    /* 124 */ "Save to your IP-Book by name:",
    /* 125 */ "Searching For Game...",
    /* 126 */ "Press Escape To Cancel.",
    /* 127 */ "Continue",
    /* 128 */ "Your game version (",
    /* 129 */ "is different from the server game.",
    /* 130 */ "",
    /* 131 */ "",
    /* 132 */ "",
    /* 133 */ "",
    /* 134 */ "",
    /* 135 */ "",
    /* 136 */ "",
    /* 137 */ "My Game",
    /* 138 */ "Player Name",
    /* 139 */ " disconnected!",
    /* 140 */ "All Players Disconnected!",
    /* 141 */ "Y o u   W i n ! ! !",
    /* 142 */ " wins !!!",
    /* 143 */ "S E R V E R   Q U I T",
    /* 144 */ "Loading...",
    /* 145 */ "Waiting For Other Players...",
    /* 146 */ "P A U S E D",
    /* 147 */
    "Your system does not support hardware OpenGL acceleration. Please, install drivers for your graphic "
    "device, otherwise the game should be running slowly. Do you wish to continue?",
    /* 148 */ "Start Game!",
    /* 149 */ "Switch To 32-bit Color Mode",
    /* 150 */ "Switch To 16-bit Color Mode",
    /* 151 */ "Randomize Now!",
    /* 152 */ "Randomize Now!",
    /* 153 */ "Back to manimenu",
};

// The numbers in the comments are for the reader; the compiler does not check them against the
// positions, so they have to be renumbered by hand when an entry is added. Unlike MenuTexts, the
// entries are plain pointers: two of them cannot be joined with +, and == compares addresses, not
// letters, so one side has to be made a std::string first. Spaces at the end of an entry belong to
// the text.
const char *const MenuTexts2[MenuTexts2Count] = {
    /* 0 */ "Play tutorial",
    /* 1 */ "continue...",
    /* 2 */
    "Welcome to Umbrathorn. If you want to survive and win, follow me carefully, I'll explain to you how "
    "to do it.",
    /* 3 */ "This is your mana - your life, and you magic energy at the same time. ",
    /* 4 */ "Here will be the keys you have with you...",
    /* 5 */ "and here are your spells.",
    /* 6 */
    "Your first task is to find a key, open the door and get out of here! Press the key to display "
    "places where you can find keys",
    /* 7 */ "and click on each of them. ",
    /* 8 */
    "Well done! You've found a key! Don't forget, to open the door you need a key with the same image as "
    "it is on the door. Now you can open the door. Go to it and press the key to open the door.",
    /* 9 */
    "OK. Now you can continue with your journey. To pass over these guillotines and fires, is however, "
    "for a freshman like you, a suicide. There are switches on the walls. Click on them and switch off "
    "these deadly obstacles.  ",
    /* 10 */ "Find another key and run away before sewer rats eat you!",
    /* 11 */ "This is the Mana Pool - a magical place. Stand on it and fill up your mana to maximum. ",
    /* 12 */
    "OK. It's time to teach you how to use spells and traps. Remember, some of them don't work near the "
    "Mana Pool. And more importantly, each spell takes off your mana!",
    /* 13 */ "Your main skill is",
    /* 14 */ "You use it by pressing the key for a special function. ",
    /* 15 */ "You use it by keeping pressed the key for a special function. ",
    /* 16 */ "Try it!",
    /* 17 */
    "The spiders will accompany you, and they will attack the closest adversaries. Even though they "
    "could be trodden down by your enemy, the spiders are your great support. ",
    /* 18 */
    "Invisibility is an irreplaceable spell when you are in great danger - for example, when you have "
    "keys with you and you meet a strong enemy. This spell, however, takes up a lot of mana. Never waste "
    "your mana!",
    /* 19 */
    "Although the skeleton is very weak in combats, it is able to handle superbly unimaginable deeds "
    "with his speed! It'll be proved later by your experience with the game tactics...",
    /* 20 */
    "Transforming to fog can make your adversary who wants to kill you at all costs furious, but his "
    "strokes go through the haze of your spell...",
    /* 21 */
    "Don't spare stones if you can throw them to passing adversaries. The stones are a very powerful "
    "weapon. But don't use them in combat, your heavy club is more forceful there. ",
    /* 22 */
    "The magic ring goes even through walls and sucks mana out of hit adversaries. It's also suitable "
    "for effective rat extermination :-)",
    /* 23 */
    "Footprints, which you can see thanks to your spell, can take you many times to the place you're "
    "looking for. However, you won't see your footprints in the game, only footprints of your enemies. ",
    /* 24 */ "TURBO: Do you want to get away from a forthcoming menace? While walking, press the turbo.  ",
    /* 25 */
    "BOMB: It's a swell to throw it under the legs of your enemy who is following you. Don't burn "
    "yourself!",
    /* 26 */
    "FIRE TRAP: You'll put it on the ground in a strategic place, and your adversary will scorch his "
    "feathers because he can't see it. Only you can see it...",
    /* 27 */
    "MANA SUCKER: You'll enchant it into chests, barrels/casks or skeletons, and that's how you suck "
    "mana out of the enemy who is looking for something there. Put the exhauster into a chest.",
    /* 28 */
    "MAGNET: You'll put it on the ground, and in a moment, nearby warriors will be drawn towards it. If "
    "you are caught by it, fight with it until it disappears. ",
    /* 29 */ "TELEPORT: Put two teleports on the ground, but not on the same place.",
    /* 30 */ "Put the second teleport further...",
    /* 31 */
    "The teleport you're standing on will suck in your adversary, and move him where the first laid "
    "teleport is. A teleport and a magnet can be perfectly combined to make a powerful weapon. ",
    /* 32 */
    "Find a guillotine, switch it off and put both the first teleport and a magnet underneath it. "
    "Immediately run away from beneath the guillotine so as not to be caught by your own magnet. Then, "
    "switch on the guillotine again!",
    /* 33 */
    "Well done. Now, when you put the second teleport, it will suck in your adversary who'll find there "
    "a definite death. Therefore it's sometimes good to put the second teleport right under the switch.",
    /* 34 */ "Now, I'll explain boosts to you - character boosters. Take them all...",
    /* 35 */
    "SWORD: It enhances your power in close combat. You can have three swords maximum. With them, you "
    "are almost twice stronger. ",
    /* 36 */
    "SHIELD: It reinforces your defence against everything. You can get three of them maximum. Then, the "
    "character is almost twice more resistant.",
    /* 37 */ "MANA: A little bit of mana can make you stronger at a right moment. ",
    /* 38 */ "BOOTS: They add to speed. Until they rub through, you walk faster.",
    /* 39 */
    "VISION: For some time, they enable you to see all alien traps. To recognize them from your own "
    "ones, the alien traps flash.",
    /* 40 */
    "Good. The last thing you have to learn is close combat. I give you a key from the door that leads "
    "to the second floor...",
    /* 41 */
    "When you fight with your adversary, keep the key for attack pressed. When you are a long way from "
    "your adversary, it is important to get closer to him. Doing this, keep the key for walking pressed.",
    /* 42 */
    "Before the combat, I'll always give you full mana. You must kill your adversary at least three "
    "times, with a weapon, not by traps. Fight with a key:",
    /* 43 */
    "Yeah, OK! Here is another key. Go to the underground, there is a magical gate to the next level!",
    /* 44 */
    "The magical gate will absorb you only if you have a complete Skull Key - the magic key. The Skull "
    "Key consists of three parts. Find them here, and then enter the gate.",
    /* 45 */
    "Now you have a complete magic key, the Skull Key! Only a player who enters the gate with this key "
    "can be the winner. The game won't be so easy. You have to strategize.",
    /* 46 */
    "Don't forget, you can also hide your keys - you indicate a hiding place and click on the key. There "
    "are countless strategic elements in Umbrathorn... Go and play!",
    /* 47 */ "To continue, press the Enter key.",
    /* 48 */ "",
    /* 49 */ "",
    /* 50 */ "Dubbing: ",
    /* 51 */ "Switched on",
    /* 52 */ "Switched off",
    /* 53 */ "Split screen resolution:",
    /* 54 */ "1024x768",
    /* 55 */ "800x600",
    /* 56 */ "",
    /* 57 */ "",
    /* 58 */ "",
    /* 59 */ "",
    /* 60 */ "The server is on the game",
    /* 61 */ "The server isn't on the game",
    /* 62 */ "One player on this computer",
    /* 63 */ "Two players on this computer",
    /* 64 */ "Player 1",
    /* 65 */ "Player 2",
    /* 66 */ "Internet server",
    /* 67 */ "Choose a game server",
    /* 68 */ "Looking for the server...",
    /* 69 */ "The connection has failed",
    /* 70 */ "Retrieve the servers again",
    /* 71 */ "Enter the maximum ping:",
    /* 72 */ "Game name",
    /* 73 */ "Max. nr.",
    /* 74 */ "of players",
    /* 75 */ "Free",
    /* 76 */ "slots",
    /* 77 */ "Ping",
    /* 78 */ "I'm joining the game...",
    /* 79 */ "Establish this game on internet server",
    /* 80 */ "The max. number of players:",
    /* 81 */ "The game is registered on the server",
    /* 82 */ "The game isn't registered on the server",
    /* 83 */ "Retrieve the games again",
    /* 84 */ "",
    /* 85 */ "",
    /* 86 */ "",
    /* 87 */ "",
    /* 88 */ "",
    /* 89 */ "",
};

namespace {
// Saves writing a wording four times for the kinds of death that read the same wherever they
// happen; kinds 4 to 7 differ by world and are written out in the table instead. The four copies
// are tied to DeathWorldCount: with fewer worlds the list would be too long to compile, and with
// more the added worlds would not get t, so this list has to grow with the count.
constexpr std::array<TDeathText, DeathWorldCount> InEveryWorld(TDeathText t) {
    return {t, t, t, t};
}
} // namespace

// The trap and the fire of each world, in WorldNumber order.
const std::array<std::array<TDeathText, DeathWorldCount>, DeathKindCount> DeathTexts = {{
    /* 0 killed by a player */ InEveryWorld({" was killed by ", "", nullptr}),
    /* 1 died */ InEveryWorld({" died.", "", nullptr}),
    /* 2 bombed */ InEveryWorld({" was bombed by ", "", " bombed self."}),
    /* 3 burned */ InEveryWorld({" was burned to death by ", "", " was burned to death."}),
    /* 4 teleported into the world's trap */
    {{{" was teleported to gilotine by ", "", nullptr},
      {" was teleported to spears by ", "", nullptr},
      {" was teleported to nippers by ", "", nullptr},
      {" was teleported to steam by ", "", nullptr}}},
    /* 5 teleported into the world's fire */
    {{{" was teleported to fire by ", "", nullptr},
      {" was teleported to fire by ", "", nullptr},
      {" was teleported to dust by ", "", nullptr},
      {" was teleported to fireball by ", "", nullptr}}},
    /* 6 drawn by a magnet into the world's trap */
    {{{" was magnetized in gilotine by ", "", " magnetized in gilotine self."},
      {" was magnetized in spears by ", "", " magnetized in spears self."},
      {" was magnetized between nippers by ", "", " magnetized between nippers self."},
      {" was magnetized in steam by ", "", " magnetized in steam self."}}},
    /* 7 drawn by a magnet into the world's fire */
    {{{" was magnetized in fire by ", "", " magnetized in fire self."},
      {" was magnetized in fire by ", "", " magnetized in fire self."},
      {" was magnetized to dust by ", "", " magnetized to dust self."},
      {" was magnetized in fireball by ", "", " magnetized in fireball self."}}},
    /* 8 killed by a beast */ InEveryWorld({" was killed by beast!", "", nullptr}),
}};

// Joins the name with the short hero name, so a player "Rex" of class 5 becomes "Rex (Golem)". The
// tag has no space at its ends; the death texts bring their own spaces around it. Since Name is a
// std::string, each + joins text, which two plain literals could not do.
std::string NameTag(const std::string &Name, int Hero) {
    return Name + " (" + TableText(HeroShortNames, Hero) + ")";
}

// The sentence is the victim's tag, the wording for the kind and world, and, where the kind has a
// killer, the killer's tag. Kind 6 in world 2 puts " was magnetized between nippers by " between
// the two tags. SamePlayer comes from the caller and is not worked out by comparing the tags,
// because two players may have the same name and hero and would then look like one.
std::string KillNoticeText(int Kind, int World, const std::string &VictimTag, const std::string &KillerTag,
                           bool SamePlayer) {
    // Both indexes are tested before the lookup, because operator[] of std::array does not check
    // its range and a bad number would read past the table. The upper bounds are exclusive: a Kind
    // equal to DeathKindCount is already refused.
    if (Kind < 0 || Kind >= DeathKindCount || World < 0 || World >= DeathWorldCount)
        return "";
    // A reference is enough here: the table lives as long as the program and is const, so nothing
    // is copied until the sentence is put together.
    const TDeathText &t = DeathTexts[Kind][World];
    // Kinds 1 and 8 hold a whole sentence in Before, with its punctuation. A new kind without a
    // killer has to be added to this test too; otherwise the last line would put the killer's tag
    // after the finished sentence, as in "Rex (Knight) died.Bob (Orc)".
    const bool namesKiller = Kind != 1 && Kind != 8;
    // Decided before SamePlayer is looked at, so for these two kinds neither that flag nor
    // KillerTag has any effect on the result, and the caller may pass whatever it has for them.
    if (!namesKiller)
        return VictimTag + t.Before;
    // The null test is needed because adding a null pointer to a std::string is undefined. Kinds
    // 0, 4 and 5 have no Self text, so with SamePlayer they go on to the line below and name the
    // player twice. Kind 2 has one, and gives "Rex (Knight) bombed self."
    if (SamePlayer && t.Self != nullptr)
        return VictimTag + t.Self;
    // The full stop is added here, so Before and After of the kinds with a killer must not end the
    // sentence themselves. Self texts never get here and therefore carry their own full stop.
    // After is the place for words that follow the killer's name.
    return VictimTag + t.Before + KillerTag + t.After + ".";
}

namespace {

// Every hero says the same phrases, except for one of the seventh hero's.
constexpr const char *SharedTaunts[TauntsPerHero] = {
    "Son Of A Bitch! (0)",
    "Bastard! (0)",
    "Give Me Back My Keys! (1)",
    "Return My Keys Asshole! (1)",
    "Where Are All The Fucking Keys? (2)",
    "Who's Got The Keys? (2)",
    "Pay Attention To My Traps! (3)",
    "Beware Of My Traps! (3)",
    "Stop Him! He's Gonna Win!!! (4)",
    "Kill The Bastard! He's Gonna Win! (4)",
    "Bye Bye :-) (5)",
    "See You In Hell. (5)",
    "Get Out Of My Way, Looser! (6)",
    "Get A Move On! (6)",
    "You Will Pay Me For That! (7)",
    "That Will Cost You, MotherFucker! (7)",
    "Fucking MotherFucker! (8)",
    "You Pig! (8)",
    "He He, I've Got Your Keys! (9)",
    "Look What I've Got (9)",
};

// Lays the taunts out as one block of TauntsPerHero phrases for each hero, in hero order, which is
// the layout TauntText computes its index for. It returns a std::array because a function cannot
// return a plain array, and it is constexpr so that the table can be worked out at compile time.
constexpr std::array<const char *, TauntCount> BuildTaunts() {
    // The braces set each pointer to null first. A constexpr function may not leave a local
    // variable uninitialised before C++20, so they are needed even though the loop then writes
    // each entry.
    std::array<const char *, TauntCount> t{};
    // The remainder starts the phrases again at each block: entry 47 takes shared phrase 7,
    // "Beware Of My Traps! (3)", for the third hero. Only pointers are stored, so the heroes share
    // the same literals and a change to a shared phrase reaches them all.
    for (int i = 0; i < TauntCount; ++i)
        t[static_cast<std::size_t>(i)] = SharedTaunts[i % TauntsPerHero];
    // Entry 6 * 20 + 14 = 134 is phrase 14 of the seventh hero, which replaces "You Will Pay Me
    // For That! (7)". It has to follow the loop, which would otherwise write the shared phrase
    // over it. The 14 is a position in SharedTaunts and must move along if phrases are inserted
    // before it.
    t[6 * TauntsPerHero + 14] = "You'll Pay For That! (7)";
    // The array is handed back by value; the pointers in it stay valid because string literals
    // live as long as the program.
    return t;
}

} // namespace

// The initialiser is a constant expression, so the table is complete before any start-up code
// runs, and initialisers of globals in other source files can read it whatever order they run in.
// The definition has to stay below SharedTaunts and BuildTaunts, which it uses.
const std::array<const char *, TauntCount> Taunts = BuildTaunts();

// Heroes count from 1 and phrases from 0. The phrases come in pairs with the same number in
// brackets, which is half the phrase's index: phrases 14 and 15 both end in "(7)". That number is
// part of the returned text and is not removed here.
std::string TauntText(int Hero, int Phrase) {
    // The limit on Phrase does more than guard the table's end: phrase 20 of hero 1 would be index
    // 20, a valid entry that belongs to hero 2. Hero 0 would give a negative index, which the cast
    // below would turn into a huge one, so the tests have to come first.
    if (Hero < 1 || Hero > 7 || Phrase < 0 || Phrase >= TauntsPerHero)
        return "";
    // Hero 3 with phrase 2 reads entry 2 * 20 + 2 = 42. The result is a new std::string made from
    // the pointer, which must not be null; the loop in BuildTaunts has filled each entry, so it
    // never is.
    return Taunts[static_cast<std::size_t>((Hero - 1) * TauntsPerHero + Phrase)];
}

// The length is written as a plain 20, while the file names below are sized by CampaignLevelCount.
// Changing that constant does not resize this table, so the two have to be kept in step by hand.
const char *const MapNames[20] = {
    "Bones Of Pain",    "Guts Of Past",   "Killed Off",       "Tortured To Death", "Bloody Revenge",
    "Realm Of Stragyr", "Cold Mist",      "Shadow Valley",    "Tremble For Trees", "Rumble Of Dark",
    "Treasure Mystify", "Fire Of Damned", "Vicious Altar",    "Black Mood",        "labyrinth Of Death",
    "Menace Of Fall",   "Seasickness",    "Tempting Mussels", "Messing Up",        "Great Finale"};

// The names run through five levels of a world before the next world starts, so world w and level
// l, both counted from 1 as in the name, stand at (w - 1) * 5 + l - 1: "Map03_04" is entry 13.
// They are bare names, without folder or extension.
const char *const BuiltInMapFiles[CampaignLevelCount] = {
    "map01_01", "Map01_02", "Map01_03", "Map01_04", "Map01_05", "Map02_01", "Map02_02",
    "Map02_03", "Map02_04", "Map02_05", "Map03_01", "Map03_02", "Map03_03", "Map03_04",
    "Map03_05", "Map04_01", "Map04_02", "Map04_03", "Map04_04", "Map04_05"};

// The three name tables and the descriptions below share one order: prisons, forest, caves, rocks.
// DeathTexts appears to have another: its world 1 speaks of spears, which the descriptions give to
// the caves, at index 2 here, and its world 2 has the dust that suits the forest, at index 1. An
// index for one should not be used for the other unchecked.
const char *const WorldNames[CampaignWorldCount] = {"Prisons", "Forest", "Caves", "Rocks"};
// These are worded separately and not made from WorldNames: the first two are singular here, "The
// Prison" against "Prisons", so putting "The " before the other table's entry would not give the
// same text.
const char *const WorldTitles[CampaignWorldCount] = {"The Prison", "The Forest", "The Caves", "The Rocks"};
// A copy in capitals written out by hand. Nothing derives it from WorldNames, so a world that is
// renamed has to be changed in both tables, and in WorldTitles as well.
const char *const WorldNamesUpper[CampaignWorldCount] = {"PRISONS", "FOREST", "CAVES", "ROCKS"};

// Each description is one string made of many literals, which the compiler joins without adding
// anything, so the space between two words has to stand inside the quotes at a line's end. Only a
// comma ends an entry. Leaving one out would still compile: two worlds would melt into one text
// and the last entry would become a null pointer.
const char *const WorldDescriptions[CampaignWorldCount] = {
    // The prisons
    "Deep under the old fortress of Umbrathorn lie the prisons, a maze of damp cells, narrow corridors and "
    "rusty gates. Those who were thrown in here were never meant to come out again, and the walls still "
    "remember them. Heavy guillotines hang over many of the passages and fall without warning on anyone who "
    "walks beneath them; only the switches on the walls can hold the blades still. Elsewhere the walls "
    "themselves breathe fire: flames burst out of hidden vents and burn whoever passes too slowly. And you "
    "are not alone down here. Spiders as big as dogs nest in the dark corners and bite anything that moves, "
    "and hungry rats pour out of the sewers at the smell of blood. Keep your eyes open, your mana full and "
    "your keys close.",
    // The forest
    "Beyond the prison walls lies the forest, as old as Umbrathorn itself and far from asleep. Its "
    "trees "
    "are not rooted like ordinary trees: they creep, they turn and they close the paths behind you, and the "
    "branches that brushed your shoulder a moment ago may snap shut on you the next. Between the trunks lies "
    "a pale haze. It looks like morning mist, but it is poison, and every breath of it eats away at your "
    "strength, so do not linger where it is thick. Snakes hide in the moss and the fallen leaves, quick to "
    "strike at a careless foot. Worse still are the lost souls that drift among the trees. They were "
    "travellers once; now they are hungry shadows that cling to the living and drain their energy until "
    "nothing is left. In the clearings stand ancient stone columns carved with signs that nobody can read "
    "any "
    "more. Keep away from them when they wake: they draw the energy out of anyone close by and turn it into "
    "a "
    "burning ash that kills in an instant. Many heroes have entered this forest full of courage. Their keys "
    "are still lying somewhere under the leaves, waiting for someone luckier.",
    // The caves
    "Under the mountains the rivers have hollowed out a world of caves, and the water has never left it. "
    "Whole halls are flooded, dark pools hide how deep they are, and the only dry ways lead over slippery "
    "ledges and narrow bridges of rock. Sound carries strangely here: the drip of water, the splash of "
    "something large, the echo of your own steps coming back to you from the wrong side. Thousands of bats "
    "hang from the vaults. Disturb them and they fall on you in a screeching cloud that bites and tears and "
    "will not let go. Where the water gives way to hot stone, spires of flame rise from cracks in the floor, "
    "blazing up without warning and sinking back again, and only a fool runs through them at the wrong "
    "moment. The miners who dug their tunnels through these caves left traps to guard their treasures: "
    "rows of spears that shoot out of the walls and the floor the moment someone steps on the wrong stone. "
    "They still work as well as on the day they were built. Watch the ground, count the flames and keep an "
    "ear open for the bats.",
    // The rocks
    "At the foot of the great mountains rises the castle of the Rocks, the last stronghold of Umbrathorn, "
    "built of black stone on the flank of an old volcano. The ground here is never still. Hot fumes hiss out "
    "of the rock and scald anyone who stands in their way, and now and then the mountain spits fireballs "
    "that roll through the halls and courtyards, burning everything they touch. Outside the walls the paths "
    "wind along steep cliffs, polished smooth by wind and ash, where one careless step sends you sliding "
    "towards the edge. Scorpions the size of shields hunt among the warm stones, and their sting is deadly. "
    "Whoever carries the Skull Key here stands before the last gate of all, so expect every enemy you ever "
    "met to be waiting for you.",
};

// The names go in sixes whose themes follow the order of the hero classes: "Graniter" to
// "GolemMaster", entries 24 to 29, suit the golem, class 5, and (5 - 1) * 6 = 24. Adding a name
// within a group would push the later groups off this pattern, so a new one should replace an old
// one or extend all groups alike.
const char *const BotNames[BotNameCount] = {
    "ClawKiller", "BeastDevil",  "Ripper",        "Slash",      "BloodThirsty", "SpiderKing",
    "BlackMoon",  "Mizzle",      "UnSeen",        "Slinker",    "MagicRay",     "Mystifier",
    "Speedy",     "BoneWind",    "RaceMaster",    "FlashKing",  "Freak",        "FastFoot",
    "Witch",      "MistVortex",  "IllusionGrace", "JewelDark",  "Queen Of Fog", "SwindleTouch",
    "Graniter",   "Giant",       "Titan",         "StoneStorm", "Monster",      "GolemMaster",
    "IronHead",   "MetalMorbid", "GloryShot",     "BloodThorn", "HurtWaver",    "SwordSpell",
    "Sneaker",    "ShadowEye",   "DarkAgent",     "UglyJowl",   "SombreVision", "NastyVex"};

// Entry 0 is a filler, so that a hero class from 1 to 7 is the index itself: class 4 is "Fog
// Woman". The other hero tables are laid out the same way, while Taunts has no filler and needs
// the class less one.
const char *const HeroNames[HeroTableSize] = {"",          "Beast Master", "Magician", "Skeleton Warrior",
                                              "Fog Woman", "Stone Golem",  "Knight",   "Orc The Sleuth"};
// Written out by hand and tied to HeroNames only by position; a renamed or reordered class has to
// be changed here too, or the two tables would show different heroes for the same number.
const char *const HeroNamesUpper[HeroTableSize] = {
    "",          "BEAST MASTER", "MAGICIAN", "SKELETON WARRIOR",
    "FOG WOMAN", "STONE GOLEM",  "KNIGHT",   "ORC THE SLEUTH"};
// The names for narrow places, used by NameTag and by the rows of the results table. Classes 3, 5
// and 7 are shortened, as "Skeleton Warrior" to "Skeleton"; the others read as in HeroNames. A
// longer name here makes each death notice that contains it longer as well.
const char *const HeroShortNames[HeroTableSize] = {"",          "Beast Master", "Magician", "Skeleton",
                                                   "Fog Woman", "Golem",        "Knight",   "Orc"};
// One short phrase for each class, on the same index as the names: class 6, the Knight, has "Magic
// ring". It is wording only; changing an entry does not change what the hero can do.
const char *const HeroAbilities[HeroTableSize] = {"",           "Casts beasts",  "Invisibility",
                                                  "Running",    "Vaporize",      "Throws stones",
                                                  "Magic ring", "Sees footsteps"};

// The hero's name above each text is only a comment; the class comes from the position, counted by
// the commas after the filler at 0. The texts hold no line breaks, since the ends of the source
// lines are not part of them, so code that shows a biography on several lines has to break it
// itself.
const char *const HeroBios[HeroTableSize] = {
    "",
    // Beast Master
    "The Beast Master is the last heir of an ancient clan that lived in the wild hills of Umbrathorn long "
    "before the first castle was built. His forefathers learned the speech of creatures that most people "
    "would rather never see at all: giant spiders, crawling things of the marshes and nameless beasts that "
    "hide in the dark. The knowledge passed from father to son, and with it a bond of blood that no beast of "
    "Umbrathorn can refuse. When the Beast Master calls, they come. They swarm out of the shadows, gather "
    "around him and follow him wherever he goes, and when an enemy comes near they fall upon him without "
    "fear and without mercy. Alone, the Beast Master is no great fighter, and he knows it well. But he never "
    "needs to be alone.",
    // Magician
    "Seven magicians once swore to guard the secrets of Umbrathorn together. Their alliance held for three "
    "hundred years, until envy and the hunger for power turned them against each other. One by one they "
    "fell, and now only the Magician remains. He has spent most of his long life studying the art of "
    "vanishing: with a single word he fades from sight, and while the spell lasts no enemy can see him. The "
    "spell drinks his mana fast, so he uses it wisely, slipping past his enemies with their keys before they "
    "know he was ever there. Some say he still hunts the traitor who broke the alliance.",
    // Skeleton Warrior
    "Long ago the Skeleton Warrior marched with the royal army of Umbrathorn as a young foot soldier, and "
    "like most of his comrades he fell in the great battle at the Black Ford. He lay forgotten in the mud "
    "for "
    "more than a hundred years, until a curse older than the kingdom itself raised him from his grave. "
    "Little "
    "is left of him now but bones, rusty armour and a stubborn will to finish a war whose end he never saw. "
    "Death took his strength: in a close fight even a weak enemy can shatter him. But it also took his "
    "weight, and no living warrior can keep up with him. He runs through the corridors like a gust of wind, "
    "snatches keys from under his enemies' noses and is gone before they can raise a hand.",
    // Fog Woman
    "The Fog Woman comes from the southern swamps, where the mist never lifts and the villages stand on "
    "stilts above the black water. The women of her tribe are warriors, and she was the best of them. From "
    "the old swamp witches she learned to dissolve her body into fog. While she drifts as a grey cloud, no "
    "blade, fire or trap can harm her, but she cannot strike back either. When she takes shape again she "
    "fights with a long, thin dagger, quick and deadly in her skilled hand. Her enemies strike at her in "
    "vain "
    "and lose her in the mist, and by the time they see her again she is behind them.",
    // Stone Golem
    "The Stone Golem was woken in the heart of the mountains by a bolt of lightning that split the rock "
    "where "
    "he had slept for ages. He is made of granite, and his fists fall like hammers: few warriors live "
    "through "
    "a close fight with him. He also throws big stones, and his aim is so sure that an enemy running across "
    "a hall is rarely safe from him. But stone is slow to move and slower to think. The Golem reacts late, "
    "turns heavily and needs a while to get going, and quicker enemies try to make use of that before his "
    "stones find them. Nobody knows what he wants with the Skull Key; perhaps only to be left in peace "
    "again.",
    // Knight
    "For many years the Knight served as a bodyguard of the royal family of Umbrathorn, until the last king "
    "died and the castle fell to the dark powers. He swore never to rest until the Skull Key was in honest "
    "hands again. He is a master of sword and shield, trained to stand his ground against several enemies at "
    "once. A court magician taught him a single spell: he can raise a magic ring around himself that spreads "
    "out through walls and drains the mana of every enemy it touches. His armour is old and dented, but it "
    "has turned aside more blades than anyone can count, and he has never yet run from a fight.",
    // Orc The Sleuth
    "Orcs are not known for their brains, but Orc The Sleuth is an exception. He grew up as a scout of a "
    "wandering orc tribe, and his task was to find game, water and enemies long before anyone else did. He "
    "learned to read the ground like a book: a bent blade of grass, a scratch on a stone or a drop of blood "
    "tells him who passed by, how long ago and where they went. In Umbrathorn he uses his gift to hunt down "
    "the players who carry keys. With his special skill he sees the footprints of all his enemies on the "
    "ground, and he follows them patiently until he finds what he is looking for. Those he follows rarely "
    "notice him before it is too late, and they never find out how he knew where to look.",
};

// clang-format off
const char *const CreditsTexts[CreditsLineCount] = {
    "U M B R A T H O R N", "D U S K V O R T H", "", "", "",
    "Game Design", "The Duskvorth Team", "", "",
    "Programming", "The Duskvorth Team", "", "",
    "Level Design", "The Duskvorth Team", "", "",
    "Graphics And Maps", "Drawn By Our Own Tools", "", "",
    "Sounds And Music", "Made By Our Own Tools", "", "",
    "Texts", "The Duskvorth Team", "", "",
    "Testing", "Every Computer Player", "Who Ever Lost A Key", "", "",
    "Built With", "SDL2", "OpenGL", "OpenAL Soft", "Ogg Vorbis", "FFmpeg", "ENet", "libcurl", "FreeType",
    "DejaVu Fonts", "", "", "", "",
    "Thank You For Playing", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "",
};
// clang-format on
