#pragma once

// Every row's ports, apart from every other row's: a full run opens them all in one process, and
// a row that found its port taken would measure another row's port instead.
namespace benchports {

constexpr int kFrame = 1;           // 1..16: the heavy frame at each multiple of the scene
constexpr int kInput = 200;         // 200..216: ports fed while others draw
constexpr int kParallel = 300;      // 300..303: a port per drawing thread
constexpr int kChanging = 310;      // 310..313: the same, with labels that change every frame
constexpr int kListThreads = 320;   // 320..323: the same, recorded into list-only drawers
constexpr int kTracking = 340;      // 340, 341: without and with interpolation
constexpr int kWallOne = 400;       // 400..415: the wall's tiles, one render thread
constexpr int kWallFour = 420;      // 420..435: the wall's tiles, four render threads
constexpr int kBoundedClosed = 500; // the bounded rows' ports
constexpr int kBoundedFed = 501;
constexpr int kBoundedGrid = 502;
constexpr int kLabelStyles = -300;  // -300 + flags: a port per label style (ports may be negative)
constexpr int kOutlineProbe = -400; // light labels on white, counted for how dark their edges are
constexpr int kPillarbox = -410;    // the heavy frame in a 4:3 video rectangle with a text floor
constexpr int kCoreStyles = -420;   // the heavy frame with every label style, in a core profile

}  // namespace benchports
