/*
 * Fixed demo data: one return address and three recipients. Each has five address lines and an
 * e-mail address; a line that is not needed is "".
 */
#pragma once

#include <array>

// The address book of the demo host.
struct SampleAddress
{
    // Five lines, matching the five address slots that DemoHostWindow::callEditor fills. An empty
    // line reaches the editor as a null pointer.
    std::array<const char *, 5> lines;
    const char *email;
};

inline constexpr SampleAddress sampleReturnAddress = {{"Harbour View Stationers",
                                                       "Margaret O'Neill",
                                                       "14 Quay Street",
                                                       "Galway H91 X2Y4",
                                                       "Ireland"},
                                                      "margaret@example.org"};

// Three entries, so valid indices are 0-2, the range that host main clamps --address to.
inline constexpr std::array<SampleAddress, 3> sampleAddresses = {{
        {{"Mr Thomas Brennan",
          "Brennan & Sons Ltd.",
          "22 Market Square",
          "Ennis V95 K8P1",
          "Ireland"},
         "thomas.brennan@example.com"},
        {{"Dr. Aoife Kelly", "Department of Botany", "University Road", "Cork T12 YN60", ""},
         "a.kelly@example.net"},
        {{"Ms Jürgen-Müller Café", "Lindenstraße 5", "10969 Berlin", "Germany", ""},
         "info@example.de"},
}};
