// Test environment: every test process gets a private settings folder ($TQ_HOME) and a
// private scratch folder, so tests running in parallel share no files.
#pragma once

#include <chrono>
#include <string>

namespace tq::test {

// The settings folder of this test process (also exported as TQ_HOME).
const std::string& SettingsDir();

// A fresh, empty folder of this process for a test's own files.
std::string MakeScratchDir();

// Writes a whole file (bytes as given), creating nothing but the file.
void WriteFile(const std::string& path, const std::string& bytes);

// Reads a whole file; empty when it does not exist.
std::string ReadFile(const std::string& path);

// Waits until the file exists (another process writes it when something has happened);
// false after the timeout, which only guards against a hang.
bool WaitForFile(const std::string& path, std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Where pictures the tests render go: $TQ_PNG_DIR when set (to look at them), else a fresh
// scratch folder.
std::string PictureDir();
std::string PngPath(const std::string& name);

}  // namespace tq::test
