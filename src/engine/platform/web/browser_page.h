#pragma once
// The page around the browser build (web/index.html and web/pre.js). Browser build only.
//
// The save folder is in memory (IDBFS, mounted before main() runs and filled from the page's
// IndexedDB). PersistBrowserStorage copies it back; calls made while a copy is under way are
// coalesced into one more copy after it. When the saved data could not be read at start-up the
// copy is refused for the whole session, so the stored data is never overwritten by a fresh game.
#include <cstdint>
#include <functional>

namespace engine {

void PersistBrowserStorage();

// `handler` runs when the page is hidden (another tab, the phone locked, the page closing): a
// hidden page gets no more frames, so it is the last chance to save. The page copies the save
// folder right after it. nullptr removes the handler.
void SetPageHiddenHandler(std::function<void()> handler);

// Tells the page a frame was drawn: the loading screen goes, the first frame's time is taken.
void NotifyFrameShown(int64_t frames);

}  // namespace engine
