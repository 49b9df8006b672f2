// The test resource module carries resources only.
