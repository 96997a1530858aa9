// The library's classes live in files of their own next to this one; this unit
// keeps the library linkable while it has none.
