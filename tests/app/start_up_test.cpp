// Starting the game as a user does: the built program, run from some other folder, finds the
// assets installed beside it, and a scene it cannot load is reported as what it is.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "asset_location.h"
#include "engine/services/temp_dir.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

const fs::path kProgram = fs::path(testutil::BinaryDir()) / "piggyback";

// The exit code stays at -1 when the shell could not be started, and is also -1 when the process
// was ended by a signal, so no real exit code can be mistaken for either.
struct GameRun {
  int exitCode = -1;
  std::string output;  // standard output and error together
};

// Runs the game in `folder` with `args`; SDL's dummy audio keeps it quiet.
GameRun RunGame(const fs::path& folder, const std::string& args) {
  // The quotes keep paths with spaces whole. args goes in as it is, so callers quote their own
  // paths. With && the game does not run at all if the folder cannot be entered.
  const std::string command = "cd '" + folder.string() + "' && SDL_AUDIODRIVER=dummy '" + kProgram.string() + "' " + args + " 2>&1";
  GameRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  // The output is read to its end before pclose; a child with much to say would otherwise block on
  // a full pipe while the test waits for it.
  char buffer[4096];
  while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  // pclose returns a wait status, not the exit code, so it has to be unpacked.
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(StartUp, TheGameFindsTheAssetsBesideItWhereverItIsStarted) {
  testutil::TempDir elsewhere;
  // No --assets flag is given and the working folder is empty, so the game can find its assets
  // just from where the program itself lies.
  const GameRun run = RunGame(elsewhere.Path(), "--headless --frames 240 --data-dir '" + (elsewhere.Path() / "data").string() + "'");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("frames            240"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("error"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Remote config: none yet at"), std::string::npos) << "a fresh install: " << run.output;
  EXPECT_EQ(run.output.find("no such file"), std::string::npos) << run.output;
}

// The folders are created step by step between the calls, so the order of the lines matters. The
// shared folder wins while it is the only one there; once bin/assets exists too, that one takes
// precedence.
TEST(StartUp, AssetsComeFromTheFlagElseBesideTheProgramElseFromItsSharedFolder) {
  testutil::TempDir root;
  const fs::path bin = root.Path() / "bin";
  fs::create_directories(bin);
  CommandLine cl;
  cl.assetsDir = "my/assets";
  EXPECT_EQ(AssetsFolder(cl, bin), fs::path("my/assets"));
  cl.assetsDir.clear();
  EXPECT_EQ(AssetsFolder(cl, bin), bin / "assets") << "none there yet: the place beside it is named";
  fs::create_directories(root.Path() / "share" / "piggyback-payday" / "assets");
  EXPECT_EQ(AssetsFolder(cl, bin), bin / ".." / "share" / "piggyback-payday" / "assets") << "an installed layout";
  fs::create_directories(bin / "assets");
  EXPECT_EQ(AssetsFolder(cl, bin), bin / "assets") << "a build folder";
  // The link given here does not exist, so the folder comes from the program's path as typed. A
  // bare name has no folder part and gives the current folder.
  EXPECT_EQ(ExecutableFolder("/nowhere/at/all/piggyback", root.Path() / "no_such_link"), fs::path("/nowhere/at/all"));
  EXPECT_EQ(ExecutableFolder("piggyback", root.Path() / "no_such_link"), fs::current_path());
}

TEST(StartUp, ABootSceneThatCannotBeLoadedIsReportedWithItsFilePlaceAndProblem) {
  testutil::TempDir assets;
  fs::create_directories(assets.Path() / "scenes");
  const std::string flags = "--headless --frames 10 --data-dir '" + (assets.Path() / "data").string() + "' --assets '" +
                            assets.Path().string() + "'";
  {
    SCOPED_TRACE("missing");
    const GameRun run = RunGame(assets.Path(), flags);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("cannot start: " + (assets.Path() / "scenes" / "Boot.json").string() + ": file not found"),
              std::string::npos)
        << run.output;
  }
  {
    SCOPED_TRACE("an unknown component type");
    // The file now exists and is valid JSON, so the component type is the one thing left to fail.
    // The error gives its place as a JSON pointer, with indices counted from 0.
    testutil::WriteBytes(assets.Path() / "scenes" / "Boot.json",
                         R"({"name": "Boot", "objects": [{"name": "Intro", "components": [{"type": "NoSuchComponent"}]}]})");
    const GameRun run = RunGame(assets.Path(), flags);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("Boot.json: /objects/0/components/0/type: unknown component \"NoSuchComponent\""),
              std::string::npos)
        << run.output;
    // The two failures must not be confused: a scene that was found but rejected may not be
    // reported as an absent file.
    EXPECT_EQ(run.output.find("missing"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not found"), std::string::npos) << run.output;
  }
}

}  // namespace
