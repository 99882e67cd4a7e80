class DirectoryException(Exception):
    pass


class ProfileException(Exception):
    pass
