#pragma once
// Concept-group names: the group's title to its key in the group store,
// filled while the group file loads; the news list asks which groups a
// headline mentions.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <string>

#include "core/NameValue.h"

class Idea {
public:
    void set(const std::string& name, const std::string& value) { names.set(name, value); }
    std::string get(const std::string& name) const { return names.get(name); }
    // "name,key," for every group name that occurs in the text, in name
    // order; empty when none does.
    std::string find(const std::string& text);

private:
    NameValue names;
};

typedef ACE_Singleton<Idea, ACE_Recursive_Thread_Mutex> MyIdea;
