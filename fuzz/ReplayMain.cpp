// Runs a fuzz target over every file of the folders or files named on the command line.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Provided by whichever fuzz target this runner is linked with; it is called once per replayed
// file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

static void replayFile(const std::filesystem::path &path)
{
    // A file that cannot be opened reads as no bytes, so the target still runs once, with size 0.
    std::ifstream stream(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)),
                                  std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

int main(int argc, char **argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path root(argv[i]);
        if (std::filesystem::is_directory(root)) {
            // Directories are walked recursively, and only their regular files are replayed.
            for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
                if (entry.is_regular_file()) {
                    replayFile(entry.path());
                    ++replayed;
                }
            }
        } else if (std::filesystem::is_regular_file(root)) {
            replayFile(root);
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    // Exits with 1 when nothing was replayed, for example when every named path is missing or is
    // neither a file nor a folder.
    return replayed > 0 ? 0 : 1;
}
