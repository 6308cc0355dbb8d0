#pragma once
// Creating and removing folder trees, moving and deleting files, and listing a
// folder by a wildcard pattern. Nothing here throws or logs: failures are answers.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace nelvo {

// Creates every missing folder of the folder part of path (the last component
// is a file name and is not created). An absolute path stays absolute.
// Answers whether all the folders exist afterwards.
bool create_directories(std::string_view path, mode_t mode = 0777);

// Deletes folder with everything in it. Symbolic links inside are removed as
// links, never followed; a link given as the folder itself, "", and "/" are
// refused. Read-only files are removed too.
bool remove_folder_tree(std::string_view folder);

bool delete_file(std::string_view path);
bool file_exists(std::string_view path);

// Moves source to target after creating the target's folders. Like the system
// move it refuses to replace an existing target.
bool move_file(std::string_view source, std::string_view target);

// Puts source in the place of target in one step: readers see either the old
// or the new file, never a mix. Both must be in the same file system.
bool replace_file(std::string_view source, std::string_view target);

// Entry attribute bits.
enum : unsigned {
    attr_archive = 1,
    attr_hidden = 2,
    attr_read_only = 4,
    attr_folder = 8,
    attr_system = 16,
};

// Filter flags of a listing.
enum : unsigned {
    list_folders = 1,
    list_files = 2,
    list_all = 3,
};

// Wildcard match of a file name: '*' any run, '?' one character, letters
// without regard to ASCII case; "*.*" matches every name.
bool wildcard_match(std::string_view pattern, std::string_view name);

// A folder listing by pattern: a folder and a wildcard name, such as
// "data/levels/*.xml". The folder filter lists "." and ".." too. Single pass:
// the listing is read while it is walked.
class Directory {
public:
    class Entry {
    public:
        unsigned attributes() const { return m_attributes; }
        bool is_folder() const { return (m_attributes & attr_folder) != 0; }
        bool is_symlink() const { return m_symlink; }
        const std::string& folder() const { return m_folder; }
        const std::string& name() const { return m_name; }
        std::string full_path() const;

    private:
        friend class Directory;
        std::string m_folder;
        std::string m_name;
        unsigned m_attributes = 0;
        bool m_symlink = false;
    };

    class iterator {
    public:
        const Entry& operator*() const { return m_owner->m_entry; }
        const Entry* operator->() const { return &m_owner->m_entry; }
        iterator& operator++();
        // Two iterators differ exactly when one stands at an entry and the other does not.
        bool operator==(const iterator& other) const { return at_entry() == other.at_entry(); }
        bool operator!=(const iterator& other) const { return !(*this == other); }

    private:
        friend class Directory;
        explicit iterator(Directory* owner) : m_owner(owner) {}
        bool at_entry() const { return m_owner && m_owner->m_at_entry; }
        Directory* m_owner;
    };

    explicit Directory(std::string_view pattern, unsigned filter = list_all);
    ~Directory();
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    // False when the folder could not be opened at all.
    bool is_open() const { return m_handle != nullptr; }

    iterator begin() { return iterator(this); }
    iterator end() { return iterator(nullptr); }

private:
    void advance();

    std::string m_folder;
    std::string m_pattern;
    unsigned m_filter;
    void* m_handle = nullptr;
    Entry m_entry;
    bool m_at_entry = false;
};

} // namespace nelvo
