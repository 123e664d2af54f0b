// The app's folders form layers: each folder is a library that includes only folders below it,
// so the include graph between folders has no cycle, and the frame at the bottom includes no
// other app folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Graph = std::map<std::string, std::map<std::string, std::string>>;  // folder -> folder -> an example file

Graph ReadIncludeGraph() {
    Graph graph;
    const fs::path app = fs::path(QEL_SOURCE_DIR) / "app";
    const std::regex include(R"re(^\s*#\s*include\s*"app/([A-Za-z0-9_]+)/)re");
    for (const auto& entry : fs::recursive_directory_iterator(app)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        fs::path relative = fs::relative(entry.path(), app);
        if (relative.begin() == relative.end() || std::next(relative.begin()) == relative.end()) continue;
        std::string folder = relative.begin()->string();
        graph[folder];
        std::ifstream in(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line))
            if (std::regex_search(line, match, include) && match[1] != folder)
                graph[folder].emplace(match[1], relative.string());
    }
    return graph;
}

// A path of folders that leads back to its start, or nothing.
std::vector<std::string> FindCycle(const Graph& pGraph) {
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path;
    std::vector<std::string> cycle;
    std::function<bool(const std::string&)> visit = [&](const std::string& pFolder) {
        state[pFolder] = 1;
        path.push_back(pFolder);
        auto it = pGraph.find(pFolder);
        if (it != pGraph.end())
            for (const auto& [next, file] : it->second) {
                if (state[next] == 1) {
                    cycle.assign(std::find(path.begin(), path.end(), next), path.end());
                    cycle.push_back(next);
                    return true;
                }
                if (state[next] == 0 && visit(next)) return true;
            }
        path.pop_back();
        state[pFolder] = 2;
        return false;
    };
    for (const auto& [folder, edges] : pGraph)
        if (state[folder] == 0 && visit(folder)) return cycle;
    return {};
}

TEST(LayersTest, FoldersIncludeEachOtherWithoutACycle) {
    Graph graph = ReadIncludeGraph();
    ASSERT_GT(graph.size(), 5u) << "the app's folders were not found under " << QEL_SOURCE_DIR;
    std::vector<std::string> cycle = FindCycle(graph);
    std::string text;
    for (size_t i = 0; i < cycle.size(); ++i) {
        text += cycle[i];
        if (i + 1 < cycle.size()) text += " -> (" + graph[cycle[i]][cycle[i + 1]] + ") ";
    }
    EXPECT_TRUE(cycle.empty()) << "include cycle: " << text;
}

TEST(LayersTest, TheFrameIncludesNoOtherAppFolder) {
    Graph graph = ReadIncludeGraph();
    for (const auto& [folder, file] : graph["frame"]) ADD_FAILURE() << file << " includes app/" << folder;
}

}  // namespace
