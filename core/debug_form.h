// The tuning values of the debug form. The form is never shown, so its controls keep their initial
// values for the whole run; this record holds them for the code that reads them.
#pragma once

#include <cstdint>

struct TForm2 {
    bool CheckBox1 = true;     // "Dithering"
    bool CheckBox10 = true;    // "Draw_Game"
    int32_t SpinEdit16 = 0;    // "Sleep After Draw_Game:" (ms)
    bool CheckBox8 = false;    // "FPS View"
    bool CheckBox3 = false;    // "Walks points draw"
    bool CheckBox4 = false;    // "NWalk-rects draw"
    bool CheckBox5 = false;    // "NWalk-rects 2 draw"
    bool CheckBox6 = false;    // "NW Space Triangles"
    bool CheckBox7 = false;    // "Walk ways draw"
    bool CheckBox12 = false;   // "Containers - WlkPnts"
    bool CheckBox13 = false;   // "Walk-rects draw"
    bool CheckBox15 = false;   // "MT3 sLines"
    bool CheckBox16 = false;   // "NSights polys"
    bool CheckBox21 = false;   // "door walk pnts"
    bool CheckBox25 = false;   // "Nearest Containers"
    bool CheckBox11 = false;   // "Bridge Triangles"
    bool CheckBox24 = true;    // "snds"
    bool CheckBox18 = true;    // "Optimize Latency"
    bool CheckBox20 = false;   // "Low data send"
    int32_t SpinEdit9 = 1;     // "Max Server Cl-Queue" (1 .. 1000)
    bool CheckBox17 = false;   // "Random Msg Drop"
    bool RadioButton1 = true;  // "X of Y:"
    bool RadioButton2 = false; // "every X:"
    int32_t SpinEdit13 = 4;    // X of "X of Y:"
    int32_t SpinEdit14 = 5;    // Y of "X of Y:"
    int32_t SpinEdit15 = 3;    // X of "every X:"
    int32_t SpinEdit17 = 1;    // "Play frames minus N:" (0 .. 100)
    int32_t SpinEdit12 = 1;    // "change Timer Interval:"
    int32_t SpinEdit11 = 1;    // "Datas count to send at once:" (1 .. 10)
};

extern TForm2 Form2;

// The debug form's "Low data send": the host leaves doors, containers, beasts and events out of its frames.
inline bool LowDataSend() {
    return Form2.CheckBox20;
}
