// Names of parameterised test cases made from their printed values: letters and digits, other
// characters runs turned into one '_'. A name met before gets its case number appended, so names
// stay unique; cases that print as raw bytes are numbered.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace veldotest {

struct PrintedCaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        const std::string printed = ::testing::PrintToString(info.param);
        std::string name;
        bool gap = false;
        for (const char c : printed) {
            if (std::isalnum(static_cast<unsigned char>(c))) {
                if (gap && !name.empty()) name += '_';
                name += c;
                gap = false;
            } else {
                gap = true;
            }
        }
        if (name.empty() || printed.find("-byte object") != std::string::npos) name = "case";
        if (name.size() > 60) name.resize(60);
        static std::set<std::string> given;
        if (!given.insert(name).second) {
            name += '_';
            name += std::to_string(info.index);
        }
        given.insert(name);
        return name;
    }
};

}  // namespace veldotest
