<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AboutWindowForm</name>
    <message>
        <source>ABOUT</source>
        <translation>ABOUT</translation>
    </message>
</context>
<context>
    <name>MainWindowForm</name>
    <message>
        <source>Tamberlo</source>
        <translation>Tamberlo</translation>
    </message>
    <message>
        <source>!</source>
        <translation>!</translation>
    </message>
    <message>
        <source>Tamberlo · 长图切片 · 批量导出</source>
        <translation>Tamberlo · long image slicer</translation>
    </message>
    <message>
        <source>划分切片</source>
        <translation>Slicing</translation>
    </message>
    <message>
        <source>在原目录</source>
        <translation>In place</translation>
    </message>
    <message>
        <source>导入图片</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>导出切片</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>JPG</source>
        <translation>JPG</translation>
    </message>
    <message>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <source>BMP</source>
        <translation>BMP</translation>
    </message>
    <message>
        <source>TIF</source>
        <translation>TIF</translation>
    </message>
    <message>
        <source>PPM</source>
        <translation>PPM</translation>
    </message>
    <message>
        <source>PGM</source>
        <translation>PGM</translation>
    </message>
    <message>
        <source>PBM</source>
        <translation>PBM</translation>
    </message>
    <message>
        <source>PCX</source>
        <translation>PCX</translation>
    </message>
    <message>
        <source>PIC</source>
        <translation>PIC</translation>
    </message>
    <message>
        <source>SGI</source>
        <translation>SGI</translation>
    </message>
    <message>
        <source>100</source>
        <translation>100</translation>
    </message>
    <message>
        <source>95</source>
        <translation>95</translation>
    </message>
    <message>
        <source>90</source>
        <translation>90</translation>
    </message>
    <message>
        <source>85</source>
        <translation>85</translation>
    </message>
    <message>
        <source>80</source>
        <translation>80</translation>
    </message>
    <message>
        <source>75</source>
        <translation>75</translation>
    </message>
    <message>
        <source>70</source>
        <translation>70</translation>
    </message>
    <message>
        <source>65</source>
        <translation>65</translation>
    </message>
    <message>
        <source>60</source>
        <translation>60</translation>
    </message>
    <message>
        <source>50</source>
        <translation>50</translation>
    </message>
    <message>
        <source>40</source>
        <translation>40</translation>
    </message>
    <message>
        <source>30</source>
        <translation>30</translation>
    </message>
    <message>
        <source>20</source>
        <translation>20</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>位图处理</source>
        <translation>Process</translation>
    </message>
    <message>
        <source>切线/设置/文件名预览</source>
        <translation>Preview cuts/names</translation>
    </message>
    <message>
        <source>垂直划分 横</source>
        <translation>Columns</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;像素/切片</source>
        <translation>&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;px per slice</translation>
    </message>
    <message>
        <source>&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;个横向切片，均匀分隔</source>
        <translation>&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;columns, even split</translation>
    </message>
    <message>
        <source>水平划分 纵</source>
        <translation>Rows</translation>
    </message>
    <message>
        <source>&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;个纵向切片，均匀分隔</source>
        <translation>&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;rows, even split</translation>
    </message>
    <message>
        <source>垂直镜像</source>
        <translation>Flip V</translation>
    </message>
    <message>
        <source>水平镜像</source>
        <translation>Flip H</translation>
    </message>
    <message>
        <source>360</source>
        <translation>360</translation>
    </message>
    <message>
        <source>黑白图片(无预览)</source>
        <translation>Grey, no preview</translation>
    </message>
    <message>
        <source>旋转图片     °</source>
        <translation>Rotate         °</translation>
    </message>
    <message>
        <source>类型:         品质:</source>
        <translation>Type:        Qual.:</translation>
    </message>
    <message>
        <source>导入图片或直接拖入（可批量）图像</source>
        <translation>Import images or drop them here (several at once)</translation>
    </message>
</context>
<context>
    <name>ProgressWindowForm</name>
    <message>
        <source>切片储存中……</source>
        <translation>Saving slices…</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Abort</translation>
    </message>
</context>
<context>
    <name>Tamberlo</name>
    <message>
        <source>请选择切片导出文件夹</source>
        <translation>Choose the folder for the slices</translation>
    </message>
    <message>
        <source>%1 个源文件无法读取</source>
        <translation>%1 source file(s) could not be read</translation>
    </message>
    <message>
        <source>%1 个切片未能写入</source>
        <translation>%1 slice(s) not written</translation>
    </message>
    <message>
        <source>%1 个切片没有像素</source>
        <translation>%1 slice(s) with no pixels</translation>
    </message>
    <message>
        <source>导出未全部完成：</source>
        <translation>Export incomplete: </translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>请选择图片文件（可批量）</source>
        <translation>Choose images (several at once)</translation>
    </message>
    <message>
        <source>[宽×高 | %1×%2]</source>
        <translation>[W×H | %1×%2]</translation>
    </message>
    <message>
        <source>载入启动窗口失败</source>
        <translation>Could not load the main window</translation>
    </message>
    <message>
        <source>图像文件 (</source>
        <translation>Images (</translation>
    </message>
    <message>
        <source>运行时出错!

</source>
        <translation>Runtime error!

</translation>
    </message>
    <message>
        <source>错误代码：</source>
        <translation>Error code: </translation>
    </message>
    <message>
        <source>错误信息：</source>
        <translation>Message: </translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>分配内存失败!</source>
        <translation>Out of memory!</translation>
    </message>
</context>
</TS>
