#pragma once
// One entry of a server's choice list (design and content templates,
// statuses, code pages …) as the connection window hands the lists to other
// modules: an IdNameList travels by pointer in the payload of the list
// commands ("GetContentTemplates" …), which the window fills.
#include <QString>
#include <vector>

struct IdNamePair {
    int id = 0;
    QString name;
    bool operator==(const IdNamePair& o) const { return id == o.id && name == o.name; }
};
using IdNameList = std::vector<IdNamePair>;
