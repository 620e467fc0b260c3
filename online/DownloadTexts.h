#pragma once

// The language file's text both downloads (rates, installer) show while they
// run: "Downloading".
constexpr int kTextDownloading = 117;
