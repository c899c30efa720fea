/*
 * Command-line tool that creates the target folders and writes both workbooks, returning 2 for a
 * wrong argument count, 1 for an exception and 0 on success.
 */
#include <exception>
#include <filesystem>
#include <iostream>

#include "template/example_book.h"

// make-template TEMPLATE.xlsx EXAMPLE.xlsx: writes the empty template and the filled example.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make-template TEMPLATE.xlsx EXAMPLE.xlsx\n";
        return 2;
    }
    // If the example fails, the template written before it stays on disk.
    try {
        for (const std::filesystem::path path : {argv[1], argv[2]})
            std::filesystem::create_directories(path.parent_path());
        somvara::WriteTemplateBook(argv[1]);
        somvara::WriteExampleBook(argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "make-template: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
