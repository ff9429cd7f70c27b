// The filters of Items.Restrict that the add-in uses: [UnRead]=true|false,
// [Mileage]="text" or <>"text", joined with And. Property names ignore
// letter case. Any other filter is refused with a clear error.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace mailclient::model {

class RestrictFilter {
public:
    // Throws vb::Error for a filter outside the supported forms.
    static RestrictFilter parse(const QString& filter);

    bool matches(bool unread, const std::string& mileage) const;

private:
    struct Condition {
        enum Property { UnRead, Mileage } property;
        bool equal;
        bool flag = false;
        std::string text;
    };
    std::vector<Condition> conditions_;
};

}  // namespace mailclient::model
