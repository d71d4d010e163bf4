// What the game says once rather than at every turn (a file it cannot write, one it reads only in part):
// the same words are said again only after Clear, when what failed has worked again (or at a reset, as
// in a fresh run).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

class TToldOnce {
public:
    // True the first time since Clear that these words come: the caller says them now.
    bool First(const std::string &Words) {
        if (std::find(told_.begin(), told_.end(), Words) != told_.end())
            return false;
        told_.push_back(Words);
        return true;
    }
    void Clear() { told_.clear(); }

private:
    std::vector<std::string> told_;
};
