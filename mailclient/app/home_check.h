// What the client finds at a Pelorin home before it opens anything there: a
// home that is not there, or one without mail folders, is reported (in the
// interface's language) with the ways to make one, instead of being created
// empty behind the user's back.
#pragma once

#include <QString>
#include <filesystem>

namespace mailclient::app {

enum class HomeState { Ready, Missing, NoMailFolders };

struct HomeCheck {
    HomeState state = HomeState::Ready;
    std::filesystem::path home;
    std::filesystem::path profile;
};

// Looks at `home` and at the mail profile it names, creating nothing.
HomeCheck checkHome(const std::filesystem::path& home, const std::filesystem::path& profile);

// True when the profile directory holds a store with at least one mail folder.
bool hasMailFolders(const std::filesystem::path& profile);

// What is wrong and how to make a home (empty for a ready home).
QString homeProblemText(const HomeCheck& check);

}  // namespace mailclient::app
